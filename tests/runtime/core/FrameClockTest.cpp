// The frame clock: what a stalled frame, a tiny time scale and the fixed step do to scaled time,
// real time and the physics steps.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/core/Runtime.h"
#include "runtime/tween/Tween.h"

namespace {

// Counts physics steps and real-time waits.
class Clockwork : public Component {
  COMPONENT(Clockwork)

 public:
  int fixedSteps = 0;
  bool realWaitDone = false;
  void OnFixedUpdate() override { ++fixedSteps; }
  Coroutine WaitReal(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    realWaitDone = true;
  }
};

}  // namespace

REGISTER_COMPONENT(Clockwork, 0);

namespace {

struct FrameClock : ::testing::Test {
  Runtime rt;
  Clockwork* clock = rt.scene().CreateGameObject("Clock")->AddComponent<Clockwork>();
};

// A frame that took two seconds (a stall) advances the game by at most the maximum step, but
// real-time waits and unscaled tweens by the whole two seconds.
TEST_F(FrameClock, AStalledFrameHoldsBackTheGameClockButNotRealTime) {
  rt.Tick(1.0 / 60);
  clock->StartCoroutine(clock->WaitReal(1.5f));
  float real = 0, scaled = 0;
  Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.5f).SetUpdate(true);
  Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.5f);
  rt.Tick(2.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_TRUE(clock->realWaitDone) << "a real-time wait counts real seconds";
  EXPECT_FLOAT_EQ(real, 1.0f) << "an unscaled tween counts real seconds";
  EXPECT_LT(scaled, 0.5f) << "the scaled tween saw one maximum step";
  EXPECT_NEAR(Time::unscaledTime(), 2.0 + 1.0 / 60, 1e-5);
  EXPECT_NEAR(Time::timeAsDouble(), 1.0 / 60 + Time::maximumDeltaTime(), 1e-5);
}

// A tiny time scale with the physics step kept in proportion used to run 6,001 steps a frame.
TEST_F(FrameClock, PhysicsStepsHaveAFloorAndAPerFrameCap) {
  const float base = Time::fixedDeltaTime();
  Time::SetTimeScale(1e-9f);
  Time::SetFixedDeltaTime(base * 1e-9f);
  for (int i = 0; i < 60; ++i) rt.Tick(1.0 / 60);
  EXPECT_EQ(clock->fixedSteps, 0) << "a second of frames is a nanosecond of game time";

  // A step below the floor steps at the floor, and no frame runs more than the cap.
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(1e-7f);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(clock->fixedSteps, Time::MAX_FIXED_STEPS_PER_FRAME);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1e-7f) << "the setting itself is kept";
  rt.Tick(1.0 / 60);
  EXPECT_EQ(clock->fixedSteps, 2 * Time::MAX_FIXED_STEPS_PER_FRAME) << "the rest was dropped";

  // Ordinary frames are untouched: a maximum-length frame at 60 Hz runs all its steps.
  clock->fixedSteps = 0;
  Time::SetFixedDeltaTime(base);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(clock->fixedSteps, 1);
  rt.Tick(Time::maximumDeltaTime());
  EXPECT_EQ(clock->fixedSteps, 1 + 20);
}

TEST_F(FrameClock, NegativeOrNonFiniteStepsCountAsNoTime) {
  for (double dt :
       {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    rt.Tick(dt);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
  }
  EXPECT_EQ(Time::unscaledTime(), 0.0f);
}

}  // namespace
