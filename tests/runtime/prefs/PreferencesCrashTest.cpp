// A writer process killed at random instants of its save cycle must always leave a file that
// loads cleanly and holds the last or the next-to-be-reported save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "tests/runtime/prefs/PrefsTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Saves n = previous + 1, +2, ... each with matching companions, reporting each completed Save.
[[noreturn]] void RunWriter(const fs::path& file, int reportFd) {
  Preferences prefs(file);
  const int start = prefs.GetInt("n", 0);
  for (int n = start + 1; n <= start + 100000; ++n) {
    prefs.SetInt("n", n);
    prefs.SetString("name", "player-" + std::to_string(n));
    prefs.SetFloat("half", static_cast<float>(n) * 0.5f);
    prefs.Save();
    if (::write(reportFd, &n, sizeof n) != sizeof n) break;
  }
  ::_exit(0);  // skip every destructor of the test process
}

// Reads one report; false at end of stream.
bool ReadReport(int fd, int* n) {
  for (;;) {
    ssize_t got = ::read(fd, n, sizeof *n);
    if (got < 0 && errno == EINTR) continue;
    return got == static_cast<ssize_t>(sizeof *n);
  }
}

using Clock = std::chrono::steady_clock;

// Kills, each over many save cycles; the whole test takes about a second.
constexpr int ROUNDS = 200;

void SpinFor(Clock::duration wait) {
  const Clock::time_point until = Clock::now() + wait;
  while (Clock::now() < until) {
  }
}

// Loads `file` as the game would and checks that it is whole and consistent; returns its n.
int CheckedN(const fs::path& file) {
  LogCapture log;
  Preferences prefs(file);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
  const int n = prefs.GetInt("n", -1);
  EXPECT_EQ(prefs.GetString("name"), "player-" + std::to_string(n));
  EXPECT_EQ(prefs.GetFloat("half", -1), static_cast<float>(n) * 0.5f);
  return n;
}

}  // namespace

TEST(PreferencesCrash, KilledWriterLeavesTheLastOrNextSave) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  std::mt19937 rng(20240611);
  int lastReported = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunWriter(file, fds[1]);
    }
    ::close(fds[1]);
    // Let a few saves complete, timing them, then strike at a random point of a later cycle.
    const int saves = std::uniform_int_distribution<int>(2, 12)(rng);
    int n = 0;
    Clock::time_point first{};
    for (int i = 0; i < saves && ReadReport(fds[0], &n); ++i) {
      if (i == 0) first = Clock::now();
      lastReported = n;
    }
    const Clock::duration cycle = (Clock::now() - first) / (saves - 1);
    SpinFor(std::chrono::duration_cast<Clock::duration>(
        cycle * std::uniform_real_distribution<double>(0, 1.5)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (ReadReport(fds[0], &n)) lastReported = n;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";

    // The save in flight when the kill came may have landed without being reported.
    const int onDisk = CheckedN(file);
    ASSERT_TRUE(onDisk == lastReported || onDisk == lastReported + 1)
        << "on disk " << onDisk << ", last reported " << lastReported;
    // The backup is whole too and holds the save before, or the same one mid-rotation.
    if (onDisk >= 2) {
      const int backup = CheckedN(BackupFile(file));
      EXPECT_TRUE(backup == onDisk - 1 || backup == onDisk)
          << "backup " << backup << ", file " << onDisk;
    }
    lastReported = onDisk;  // the next writer continues from what is on disk
  }
  EXPECT_GE(lastReported, 2 * ROUNDS);
}
