// TimerManager: countdown in scaled time, newest first, completion rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/TimerManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

namespace {

class TimerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = rt.scene().CreateGameObject("Timers")->AddComponent<TimerManager>();
  }
  // A default frame of 0.25 is exact in binary, so timers of 1 second end on the fourth frame with
  // no rounding error.
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) rt.Tick(dt);
  }
  Runtime rt;
  TimerManager* manager = nullptr;
};

TEST_F(TimerManagerTest, UpdatesOnEveryFrameButTheOneItCompletesOn) {
  std::vector<std::string> calls;
  // The first callback runs on frames that leave time over, the second on completion. One second
  // falls to 0.75, 0.5 and 0.25 on frames 1 to 3 and reaches 0 on frame 4, which completes without
  // an update.
  auto t = TimerManager::Begin(
      1, [&](Timer&) { calls.push_back("u" + std::to_string(Time::frameCount())); },
      [&] { calls.push_back("f" + std::to_string(Time::frameCount())); });
  Frames(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"u1", "u2", "u3", "f4"}));
  EXPECT_EQ(t->time, 0.0);
  EXPECT_TRUE(manager->timers().empty());
}

struct CountCase {
  float time;
  double frame;
  int updates;  // ceil(time / frame) - 1
};

class TimerUpdateCount : public TimerManagerTest,
                         public ::testing::WithParamInterface<CountCase> {};

TEST_P(TimerUpdateCount, RunsOnUpdateCeilTimeOverFrameMinusOneTimes) {
  const CountCase& c = GetParam();
  int updates = 0, completes = 0;
  TimerManager::Begin(
      c.time, [&](Timer&) { ++updates; }, [&] { ++completes; });
  // Completion falls on frame updates + 1, so four more frames follow in which a surplus call
  // would show up in the counts.
  Frames(c.updates + 5, c.frame);
  EXPECT_EQ(updates, c.updates);
  EXPECT_EQ(completes, 1);
}

// For 0.9 seconds in frames of 0.25 the quotient is 3.6, rounded up to 4, so 3 updates come before
// completion. For 0.1 it is 0.4, rounded up to 1, so the first frame completes with no update.
INSTANTIATE_TEST_SUITE_P(Durations, TimerUpdateCount,
                         ::testing::Values(CountCase{1, 0.25, 3}, CountCase{0.9f, 0.25, 3},
                                           CountCase{2, 0.125, 15}, CountCase{0.1f, 0.25, 0},
                                           CountCase{1.25f, 0.25, 4}));

TEST_F(TimerManagerTest, ZeroOrNegativeTimeCompletesInsideBegin) {
  for (float time : {0.0f, -1.0f}) {
    int completes = 0;
    auto t = TimerManager::Begin(time, [&] { ++completes; });
    EXPECT_EQ(completes, 1) << time;
    EXPECT_TRUE(manager->timers().empty()) << time;
    // The caller still gets a timer back, although it has already completed and is not in the
    // list.
    ASSERT_TRUE(t);
  }
}

TEST_F(TimerManagerTest, CompleteCallsOnCompleteEachTimeAndStopsTheTimer) {
  int updates = 0, completes = 0;
  auto t = TimerManager::Begin(
      1, [&](Timer&) { ++updates; }, [&] { ++completes; });
  Frames(1);
  TimerManager::Complete(t);
  EXPECT_EQ(completes, 1);
  // Eight frames are two seconds, well past the original end, so a timer still running would have
  // completed again by now.
  Frames(8);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completes, 1);
  // The timer is no longer in the list, but Complete calls its callback all the same.
  TimerManager::Complete(t);
  EXPECT_EQ(completes, 2);
}

TEST_F(TimerManagerTest, StopRemovesWithoutCallbackAndIgnoresTimersNotRunning) {
  int completes = 0;
  auto running = TimerManager::Begin(1, [&] { ++completes; });
  auto done = TimerManager::Begin(0.25f, [&] { ++completes; });
  // One frame ends the 0.25 second timer and leaves the other with 0.75 seconds.
  Frames(1);
  ASSERT_EQ(completes, 1);
  ASSERT_EQ(manager->timers().size(), 1u);
  TimerManager::Stop(done);  // already completed
  EXPECT_EQ(manager->timers().size(), 1u);
  TimerManager::Stop(running);
  // The second Stop finds the timer already removed and must do nothing.
  TimerManager::Stop(running);
  Frames(8);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(manager->timers().empty());
}

TEST_F(TimerManagerTest, SameDurationCompletesSameFrameNewestFirst) {
  std::vector<std::string> calls;
  // Both reach zero on frame 2. The pass goes from the newest timer to the oldest, so the one
  // begun later completes first.
  TimerManager::Begin(0.5f, [&] { calls.push_back("older" + std::to_string(Time::frameCount())); });
  TimerManager::Begin(0.5f, [&] { calls.push_back("newer" + std::to_string(Time::frameCount())); });
  Frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"newer2", "older2"}));
}

TEST_F(TimerManagerTest, OnCompleteMayRestartItsTimer) {
  std::vector<uint64_t> completedOn;
  auto t = std::make_shared<Timer>();
  t->time = 1;
  // Capturing t by reference avoids a shared_ptr cycle, in which the timer would own a callback
  // that owns the timer. The local t must therefore outlive the callback's runs.
  t->onComplete = [&] {
    completedOn.push_back(Time::frameCount());
    EXPECT_TRUE(manager->timers().empty());  // removed before its onComplete runs
    // The countdown has used up the time, and it must be set again before Begin: a timer begun
    // with zero completes inside Begin, which would call this callback again at once.
    t->time = 1;
    TimerManager::Begin(t);
  };
  TimerManager::Begin(t);
  Frames(12);
  // A timer restarted on frame 4 first counts down on frame 5, so its second ends on frame 8, then
  // on frame 12.
  EXPECT_EQ(completedOn, (std::vector<uint64_t>{4, 8, 12}));
  EXPECT_EQ(manager->timers().size(), 1u);
}

TEST_F(TimerManagerTest, CountsScaledTime) {
  int completes = 0;
  Time::SetTimeScale(0);
  auto t = TimerManager::Begin(1, [&] { ++completes; });
  Frames(20);
  EXPECT_EQ(completes, 0);
  // Twenty frames at scale 0 take nothing off the timer.
  EXPECT_EQ(t->time, 1.0);
  Time::SetTimeScale(0.5f);
  // At half scale a frame counts for 0.125 seconds, so seven frames give 0.875 and the eighth
  // reaches 1.
  Frames(7);
  EXPECT_EQ(completes, 0);
  Frames(1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TimerManagerTest, CallbackStoppingOlderTimersDoesNotRunThem) {
  int olderCalls = 0;
  auto a = TimerManager::Begin(
      1, [&](Timer&) { ++olderCalls; }, [&] { ++olderCalls; });
  auto b = TimerManager::Begin(
      1, [&](Timer&) { ++olderCalls; }, [&] { ++olderCalls; });
  // Begun last, so it takes its turn first in the pass and stops a and b before either has been
  // advanced. The eight frames below cover two seconds, longer than the one second that a and b
  // had.
  TimerManager::Begin(
      5,
      [&](Timer&) {
        TimerManager::Stop(a);
        TimerManager::Stop(b);
      },
      nullptr);
  Frames(8);
  EXPECT_EQ(olderCalls, 0);
  EXPECT_EQ(manager->timers().size(), 1u);
}

// A completion that stops an older timer shifts the list under the pass: every other live timer
// must still advance exactly once that frame.
TEST_F(TimerManagerTest, EachLiveTimerAdvancesOncePerPassWhateverCallbacksStop) {
  auto oldest = TimerManager::Begin(10, nullptr);
  auto older = TimerManager::Begin(10, nullptr);
  // The pass visits newest, newer, stopper, older, oldest. With oldest at index 0, stopper sits at
  // 2. Its completion removes itself and older, which moves newer from 3 to 1, just where a walk
  // by bare index would go next, and newer would be advanced twice.
  auto stopper = TimerManager::Begin(0.25f, [&] { TimerManager::Stop(older); });
  auto newer = TimerManager::Begin(10, nullptr);
  auto newest = TimerManager::Begin(10, nullptr);
  Frames(1);
  EXPECT_DOUBLE_EQ(newest->time, 9.75);
  EXPECT_DOUBLE_EQ(newer->time, 9.75) << "advanced twice when the list shifted";
  EXPECT_DOUBLE_EQ(oldest->time, 9.75);
  EXPECT_DOUBLE_EQ(older->time, 10.0) << "stopped before its turn";
  // Of the five timers, stopper has completed and older was stopped.
  EXPECT_EQ(manager->timers().size(), 3u);
  // The same when an update callback stops several older ones and starts a new one.
  std::shared_ptr<Timer> started;
  auto busy = TimerManager::Begin(
      5,
      [&](Timer&) {
        TimerManager::Stop(oldest);
        // The guard keeps the callback from starting another timer on each later frame.
        if (!started) started = TimerManager::Begin(10, nullptr);
      },
      nullptr);
  // Begun after busy, so it has had its turn before busy changes the list.
  auto last = TimerManager::Begin(10, nullptr);
  Frames(1);
  EXPECT_DOUBLE_EQ(last->time, 9.75);
  EXPECT_DOUBLE_EQ(busy->time, 4.75);
  EXPECT_DOUBLE_EQ(newest->time, 9.5);
  EXPECT_DOUBLE_EQ(newer->time, 9.5);
  ASSERT_NE(started, nullptr);
  EXPECT_DOUBLE_EQ(started->time, 10.0) << "a timer started in the pass waits for the next one";
  // The timer started during the last pass now gets its first countdown, from 10 to 9.75. Stopping
  // oldest again has no effect.
  Frames(1);
  EXPECT_DOUBLE_EQ(started->time, 9.75);
  EXPECT_DOUBLE_EQ(newer->time, 9.25);
}

TEST(TimerManagerWithoutInstance, BeginLogsAndStopCompleteTolerateIt) {
  Runtime rt;
  // Must exist before Begin so that the message about the absent manager is captured.
  LogCapture log;
  int completes = 0;
  auto t = TimerManager::Begin(1, [&] { ++completes; });
  EXPECT_EQ(log.Count("TimerManager"), 1);
  TimerManager::Stop(t);
  // Complete works on the timer itself, so the callback runs without a manager.
  TimerManager::Complete(t);
  EXPECT_EQ(completes, 1);
  TimerManager::Begin(0, [&] { ++completes; });  // needs no manager
  EXPECT_EQ(completes, 2);
}

}  // namespace
