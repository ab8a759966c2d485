// KillTest: the harness behind scripts/kill-test. It launches the real game headless again and
// again on private data folders, with an input script that toggles the settings many times and
// then starts a run, and SIGKILLs it at a random moment of each launch. After every kill the
// preferences file (and its backup) must read cleanly, and hold the last saved or the previous
// value of everything: the launch and game counts rise by at most one per launch and never fall,
// and no key that was there goes missing or changes kind.
//
//   kill-test GAME ASSETS KILLS JOBS SEED
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/prefs/PreferencesCodec.h"

namespace fs = std::filesystem;
using PreferencesCodec::Decoded;
using PreferencesCodec::Values;

namespace {

constexpr const char* LAUNCHES = "VT_PLAYER_LAUNCH_COUNT";
constexpr const char* GAMES = "VT_PLAYER_GAME_COUNT";
// Real seconds after the start within which the kill comes: the start, the toggles and the
// beginning of the run.
constexpr double KILL_WINDOW = 0.7;

struct Tally {
  std::atomic<int> kills{0}, unreadable{0}, lost{0}, launchesSaved{0}, endedEarly{0};
  std::mutex printing;
};

// Clicks Settings, toggles its three switches in turn every tenth of a second for 30 seconds,
// closes the panel and starts a run: a write every half second of game time.
std::string MakeScript() {
  std::string s = "{\"rt\": 0.2, \"click\": \"Settings\"}\n";
  const char* const SWITCHES[] = {"SoundEffect", "SoundMusic", "Vibration"};
  double t = 0.5;
  for (int i = 0; i < 300; ++i, t += 0.1)
    s += "{\"rt\": " + std::to_string(t) + ", \"click\": \"" + SWITCHES[i % 3] + "\"}\n";
  s += "{\"rt\": " + std::to_string(t) + ", \"click\": \"Close\"}\n";
  s += "{\"rt\": " + std::to_string(t + 0.5) + ", \"click\": \"Play\"}\n";
  return s;
}

std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int IntOf(const Values& values, const char* key) {
  auto it = values.find(key);
  const int* n = it == values.end() ? nullptr : std::get_if<int>(&it->second);
  return n ? *n : 0;
}

// One launch of the game, killed after `delay` real seconds; false when it ended by itself.
bool LaunchAndKill(const std::string& game, const std::string& assets, const fs::path& data,
                   const fs::path& script, double delay) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Quiet: the harness prints its own lines.
    std::freopen("/dev/null", "w", stdout);
    std::freopen((data / "game.log").c_str(), "w", stderr);
    ::execl(game.c_str(), game.c_str(), "--headless", "--seconds", "100000", "--assets",
            assets.c_str(), "--data-dir", data.c_str(), "--input-script", script.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class Checker {
 public:
  Checker(const fs::path& data, Tally& tally) : _data(data), _tally(tally) {}

  // Checks the folder after a kill against what it held before the launch.
  void AfterKill(int kill) {
    const fs::path file = _data / "preferences.json";
    std::optional<Decoded> now = Read(file, kill, "the file");
    if (fs::exists(_data / "preferences.json.damaged"))
      Fail(_tally.unreadable, kill, "the game found damage and kept a .damaged copy");
    if (!now) {
      if (_before) Fail(_tally.lost, kill, "the file is gone");
      return;
    }
    const Values& values = now->values;
    const int launches = IntOf(values, LAUNCHES), games = IntOf(values, GAMES);
    const int launchesBefore = _before ? IntOf(*_before, LAUNCHES) : 0;
    const int gamesBefore = _before ? IntOf(*_before, GAMES) : 0;
    if (launches != launchesBefore && launches != launchesBefore + 1)
      Fail(_tally.lost, kill,
           "launch count " + std::to_string(launches) + " after " + std::to_string(launchesBefore));
    if (games != gamesBefore && games != gamesBefore + 1)
      Fail(_tally.lost, kill,
           "game count " + std::to_string(games) + " after " + std::to_string(gamesBefore));
    if (_before)
      for (const auto& [key, value] : *_before) {
        auto it = values.find(key);
        if (it == values.end() || it->second.index() != value.index())
          Fail(_tally.lost, kill, "the entry " + key + " is gone or changed kind");
      }
    if (launches == launchesBefore + 1) ++_tally.launchesSaved;
    if (std::optional<Decoded> backup = Read(_data / "preferences.json.bak", kill, "the backup")) {
      const int backupLaunches = IntOf(backup->values, LAUNCHES);
      if (backupLaunches != launches && backupLaunches != launches - 1)
        Fail(_tally.lost, kill, "the backup's launch count " + std::to_string(backupLaunches));
    }
    _before = values;
  }

 private:
  std::optional<Decoded> Read(const fs::path& file, int kill, const char* what) {
    std::optional<std::string> text = ReadFile(file);
    if (!text) return std::nullopt;
    Decoded d = PreferencesCodec::Decode(*text);
    if (!d.Clean()) {
      Fail(_tally.unreadable, kill, std::string(what) + " does not read cleanly: " + d.reason);
      return std::nullopt;
    }
    return d;
  }
  void Fail(std::atomic<int>& counter, int kill, const std::string& what) {
    ++counter;
    std::lock_guard<std::mutex> lock(_tally.printing);
    std::printf("kill-test: kill %d in %s: %s\n", kill, _data.c_str(), what.c_str());
  }

  fs::path _data;
  Tally& _tally;
  std::optional<Values> _before;
};

void Worker(int index, int kills, const std::string& game, const std::string& assets,
            const fs::path& root, const fs::path& script, unsigned seed, Tally& tally) {
  const fs::path data = root / ("worker" + std::to_string(index));
  fs::create_directories(data);
  std::mt19937 rng(seed + static_cast<unsigned>(index));
  std::uniform_real_distribution<double> moment(0.0, KILL_WINDOW);
  Checker checker(data, tally);
  for (int i = 0; i < kills; ++i) {
    if (!LaunchAndKill(game, assets, data, script, moment(rng))) {
      ++tally.endedEarly;
      std::lock_guard<std::mutex> lock(tally.printing);
      std::printf("kill-test: the game ended before its kill; see %s\n",
                  (data / "game.log").c_str());
    }
    checker.AfterKill(++tally.kills);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: kill-test GAME ASSETS KILLS JOBS SEED\n");
    return 2;
  }
  const std::string game = argv[1], assets = argv[2];
  const int kills = std::atoi(argv[3]), jobs = std::max(1, std::atoi(argv[4]));
  const auto seed = static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10));
  const fs::path root = fs::temp_directory_path() / ("starwake-kill-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const fs::path script = root / "toggles.jsonl";
  std::ofstream(script) << MakeScript();

  Tally tally;
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w) {
    const int share = kills / jobs + (w < kills % jobs ? 1 : 0);
    workers.emplace_back(Worker, w, share, game, assets, root, script, seed, std::ref(tally));
  }
  for (std::thread& t : workers) t.join();
  std::printf(
      "kill-test: %d kills, %d unreadable files, %d lost values (%d kills came after the launch "
      "was saved, %d before; %d launches ended before their kill)\n",
      tally.kills.load(), tally.unreadable.load(), tally.lost.load(), tally.launchesSaved.load(),
      tally.kills.load() - tally.launchesSaved.load(), tally.endedEarly.load());
  const bool ok = tally.unreadable == 0 && tally.lost == 0 && tally.endedEarly == 0;
  if (ok) fs::remove_all(root);
  return ok ? 0 : 1;
}
