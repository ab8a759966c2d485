// Saving in the background: Tick never waits for the disk, the newest snapshot wins, and Save and
// quitting wait for the last write.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "tests/runtime/prefs/PrefsTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Holds every write until released (at most a few seconds, so a broken build fails instead of
// hanging), and notes where and how often writes ran. Declare it before the preferences it holds:
// their destructor still writes through it.
class WriteGate {
 public:
  void Hold(Preferences& prefs) {
    prefs.SetBeforeWriteHook([this] {
      writerThread = std::this_thread::get_id();
      ++writes;
      _open.wait_for(std::chrono::seconds(5));
    });
  }
  void Open() { _release.set_value(); }

  std::atomic<int> writes{0};
  std::thread::id writerThread;

 private:
  std::promise<void> _release;
  std::shared_future<void> _open = _release.get_future().share();
};

void TickFor(Preferences& prefs, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) prefs.Tick(1.0 / 60);
}

}  // namespace

TEST(PreferencesWriter, TickHandsTheWriteToAnotherThreadAndReturnsAtOnce) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  WriteGate gate;
  Preferences prefs(file);
  gate.Hold(prefs);
  prefs.SetInt("LEVEL1", 2);
  const auto start = std::chrono::steady_clock::now();
  TickFor(prefs, 1.0);
  const auto spent = std::chrono::steady_clock::now() - start;
  // The write was handed over and is being held: the frames did not wait for it.
  while (gate.writes == 0) std::this_thread::yield();
  EXPECT_LT(spent, std::chrono::seconds(2)) << "the ticks waited for the held write";
  EXPECT_NE(gate.writerThread, std::this_thread::get_id());
  EXPECT_TRUE(prefs.Dirty()) << "not on disk yet";
  EXPECT_FALSE(fs::exists(file));
  gate.Open();
  prefs.WaitForWrites();
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_EQ(Preferences(file).GetInt("LEVEL1"), 2);
}

TEST(PreferencesWriter, TheNewestSnapshotWinsAndQuittingWaitsForIt) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  {
    WriteGate gate;
    Preferences prefs(file);
    gate.Hold(prefs);
    prefs.SetInt("n", 1);
    TickFor(prefs, 1.0);  // written first, held
    while (gate.writes == 0) std::this_thread::yield();
    for (int n = 2; n <= 4; ++n) {
      prefs.SetInt("n", n);
      TickFor(prefs, 1.0);  // each waits behind the held one, replacing the one before
    }
    gate.Open();
    prefs.WaitForWrites();
    EXPECT_EQ(gate.writes, 2) << "the first, then only the newest";
    EXPECT_EQ(Preferences(file).GetInt("n"), 4);
    prefs.SetInt("n", 5);
    TickFor(prefs, 1.0);
  }  // quitting: the write in flight finishes and the last change is saved
  EXPECT_EQ(Preferences(file).GetInt("n"), 5);
}

TEST(PreferencesWriter, ABackgroundWriteThatFailsIsRetriedAndSaidOnce) {
  TempFolder dir;
  const fs::path blocker = dir / "data";
  const fs::path file = blocker / "preferences.json";
  WriteBytes(blocker, "a file where the data folder should be");
  LogCapture log;
  Preferences prefs(file);
  prefs.SetInt("LEVEL1", 4);
  TickFor(prefs, 1.0);
  prefs.WaitForWrites();
  EXPECT_EQ(log.Count("cannot save " + file.string()), 1) << log.Text();
  EXPECT_TRUE(prefs.Dirty());
  fs::remove(blocker);
  for (int i = 0; i < 60 * 10 && prefs.Dirty(); ++i) {
    prefs.Tick(1.0 / 60);
    prefs.WaitForWrites();
  }
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_EQ(Preferences(file).GetInt("LEVEL1"), 4);
  EXPECT_EQ(log.Count("cannot save"), 1) << log.Text();
}
