/*
 * Runs a program as a child process and gathers its exit code and output. Standard output and
 * error go to files in a temporary folder, so the child cannot stall on a full pipe and a test can
 * read the error text while it runs. The process id and the ended flag guard every later call:
 * once the child has been waited for, it is not signalled or waited for again.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The test process's environment with `changes` applied.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    // A change such as "HOME=/tmp" replaces the variable, and "-HOME" removes it. The old entry is
    // erased in both cases, so no name appears twice.
    const bool remove = !change.empty() && change[0] == '-';
    const std::string name = remove ? change.substr(1) : NameOf(change);
    std::erase_if(env, [&](const std::string& e) { return NameOf(e) == name; });
    if (!remove) env.push_back(change);
  }
  return env;
}

int ExitCodeOf(int status) {
  // A normal exit gives its own status. Death by a signal gives 128 plus its number, as shells
  // report it: SIGKILL, 9, becomes 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

StartedProgram::StartedProgram(const std::string& binary, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  std::string outFile = (_dir.path() / "out").string(), errFile = (_dir.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argStore{binary};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStore's strings, so the vector must not change until the spawn is
  // done. Both arrays end in a null pointer, as posix_spawn requires.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = Environment(env);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The binary is taken as a path, with no search through PATH. On failure the id becomes -1, and
  // the other methods then skip the process.
  if (posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
    _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
  // A child still running is killed and then waited for, so no process or zombie outlives the
  // test.
  if (_pid > 0 && !_ended) {
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
  }
}

std::string StartedProgram::Err() const {
  return Slurp(_dir.path() / "err");
}

bool StartedProgram::WaitForErr(const std::string& needle, double seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Err().find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void StartedProgram::Signal(int signal) const {
  // After the child has been waited for, the system may give its id to another process, hence the
  // check on _ended.
  if (_pid > 0 && !_ended) ::kill(_pid, signal);
}

ProgramResult StartedProgram::Wait(double seconds) {
  ProgramResult r;
  if (_pid > 0 && !_ended) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. The child is polled before the clock
    // is checked, so even a limit of 0 notices one that has already ended.
    while ((done = ::waitpid(_pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // On a timeout the child is killed and reaped, and exitCode keeps its initial value.
    if (done == _pid) {
      r.exitCode = ExitCodeOf(status);
    } else {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, &status, 0);
    }
    _ended = true;
  }
  // The files are read after the child has ended, so its output is complete.
  r.out = Slurp(_dir.path() / "out");
  r.err = Err();
  return r;
}

ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
  StartedProgram program(binary, args, env);
  // A billion seconds is over 30 years, so in practice this waits until the program ends by
  // itself.
  return program.Wait(1e9);
}
