// TimeScaleManager: folding requests by weight into the time scale and the physics step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TimeScaleManager.h"
#include "runtime/core/Runtime.h"

namespace {

using Type = TimeScaler::Type;
constexpr int HIGHEST = TimeScaleManager::HIGHEST_PRIORITY;
constexpr int LOWEST = TimeScaleManager::LOWEST_PRIORITY;

class TimeScaleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the manager is created, because the manager takes its base physics step
    // from the clock at that moment.
    Time::SetFixedDeltaTime(0.02f);
    manager = rt.scene().CreateGameObject("TimeScale")->AddComponent<TimeScaleManager>();
  }
  // The default 0.25 is exact in binary, so four frames add up to exactly one second with no
  // rounding at the boundary.
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) rt.Tick(dt);
  }
  Runtime rt;
  TimeScaleManager* manager = nullptr;
};

// One step of a scenario: add (or remove) a request, then the time scale expected.
struct Step {
  bool add;
  TimeScaler request;
  // Also fixes the physics step, which is checked as 0.02 times this value.
  float expected;
};
struct StackCase {
  const char* name;
  std::vector<Step> steps;
};

class TimeScaleStack : public TimeScaleManagerTest,
                       public ::testing::WithParamInterface<StackCase> {};

TEST_P(TimeScaleStack, FoldsRequestsInWeightOrder) {
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& s = GetParam().steps[i];
    if (s.add)
      TimeScaleManager::Set(s.request);
    else
      TimeScaleManager::Remove(s.request);
    // Checked after each step in three places: the manager's own field, the runtime clock and the
    // physics step. A scale of 0.5, for example, must give a step of 0.01.
    EXPECT_FLOAT_EQ(manager->TimeScale, s.expected) << "step " << i;
    EXPECT_FLOAT_EQ(Time::timeScale(), s.expected) << "step " << i;
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * s.expected) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, TimeScaleStack,
    ::testing::Values(
        StackCase{"HighestFixDecidesAlone",
                  {{true, {1, Type::fix, 0.2f}, 0.2f},
                   {true, {5, Type::Additive, 0.3f}, 0.5f},
                   {true, {HIGHEST, Type::fix, 1}, 1},
                   {false, {HIGHEST, Type::fix, 1}, 0.5f}}},
        StackCase{
            "HeavierModifiesLighter",
            {{true, {0, Type::fix, 0.5f}, 0.5f}, {true, {10, Type::Multiplicative, 0.5f}, 0.25f}}},
        StackCase{
            "ArrivalOrderDoesNotBeatWeight",
            {{true, {10, Type::Multiplicative, 0.5f}, 0.5f}, {true, {0, Type::fix, 0.5f}, 0.25f}}},
        StackCase{"EqualWeightsFixThenMultiply",
                  {{true, {3, Type::fix, 0.5f}, 0.5f}, {true, {3, Type::Multiplicative, 3}, 1.5f}}},
        StackCase{"EqualWeightsMultiplyThenFix",
                  {{true, {3, Type::Multiplicative, 3}, 3}, {true, {3, Type::fix, 0.5f}, 0.5f}}},
        StackCase{"NoneIsIgnored",
                  {{true, {LOWEST, Type::fix, 2}, 2}, {true, {HIGHEST, Type::None, 7}, 2}}},
        StackCase{"RemovingAbsentRequestStillRecomputes",
                  {{true, {0, Type::Additive, 1}, 2}, {false, {0, Type::Additive, 9}, 2}}},
        StackCase{"RuntimeClampIsReadBack",
                  {{true, {0, Type::fix, 250}, 100}, {true, {1, Type::fix, -3}, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeScaleManagerTest, CreationReadsTheRuntimeClock) {
  Runtime other;
  // These values differ from 1 and 0.02, and are set just before the component is added, so the
  // checks prove that it reads the clock on creation.
  Time::SetTimeScale(0.5f);
  Time::SetFixedDeltaTime(0.01f);
  auto* m = other.scene().CreateGameObject("m")->AddComponent<TimeScaleManager>();
  EXPECT_FLOAT_EQ(m->TimeScale, 0.5f);
  EXPECT_FLOAT_EQ(m->baseFixedDeltaTime(), 0.01f);
}

TEST_F(TimeScaleManagerTest, ResetTimeScaleRestoresOneAndTheCreationStep) {
  TimeScaleManager::Set({0, Type::fix, 0.1f});
  TimeScaleManager::Set({HIGHEST, Type::Additive, 2});
  TimeScaleManager::ResetTimeScale();
  EXPECT_TRUE(manager->scalers().empty());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(manager->TimeScale, 1);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, RemoveTakesOnlyTheFirstEqualRequest) {
  TimeScaler half{0, Type::Multiplicative, 0.5f};
  TimeScaleManager::Set(half);
  TimeScaleManager::Set(half);
  // Equal requests are both kept and both applied: 1 * 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(manager->TimeScale, 0.25f);
  TimeScaleManager::Remove(half);
  EXPECT_TRUE(TimeScaleManager::IsActive(half));
  EXPECT_FLOAT_EQ(manager->TimeScale, 0.5f);
  TimeScaleManager::Remove(half);
  EXPECT_FALSE(TimeScaleManager::IsActive(half));
  // IsActive looks for a request, not for a resulting scale: 0.25 was the combined value above but
  // was not itself requested.
  EXPECT_FALSE(TimeScaleManager::IsActive({0, Type::Multiplicative, 0.25f}));
}

TEST_F(TimeScaleManagerTest, TimedRequestGoesAfterItsRealSeconds) {
  // The arguments are value, real seconds, type and weight. The returned request carries weight,
  // type and value without the duration, and serves as the handle for IsActive.
  TimeScaler pause = TimeScaleManager::Set(0, 1, Type::fix, 0);
  EXPECT_EQ(pause, (TimeScaler{0, Type::fix, 0}));
  EXPECT_TRUE(TimeScaleManager::IsActive(pause));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  Frames(3);  // time scale 0: only real time can end it
  EXPECT_TRUE(TimeScaleManager::IsActive(pause));
  // The fourth frame brings the real time from 0.75 to the full second.
  Frames(1);
  EXPECT_FALSE(TimeScaleManager::IsActive(pause));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleManagerTest, TimedRemovalRecomputesEvenAfterAReset) {
  TimeScaleManager::Set(0.5f, 0.5f, Type::fix, 0);
  TimeScaleManager::ResetTimeScale();
  // Written straight to the clock, past the manager. Two frames later the half second is over and
  // the removal finds no request left, yet it still recomputes and puts the scale back to 1.
  Time::SetTimeScale(0.3f);  // as the advertising manager does
  Frames(2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(TimeScaleManagerTest, TimedRemovalIsLostWithTheComponent) {
  TimeScaler slow = TimeScaleManager::Set(0.5f, 0.5f, Type::fix, 0);
  // Disabling the manager drops the pending removal but not the request. Four frames are a full
  // second, twice the duration, and the slow-down is still in force.
  manager->SetEnabled(false);
  Frames(4);
  EXPECT_TRUE(TimeScaleManager::IsActive(slow));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

// A plain TEST, because the fixture would create the manager that has to be absent here.
TEST(TimeScaleManagerWithoutInstance, OperationsAreSkipped) {
  Runtime rt;
  TimeScaler r{0, Type::fix, 0.5f};
  // The request comes back even though nothing stored it, so callers can keep the result without
  // checking for a manager.
  EXPECT_EQ(TimeScaleManager::Set(r), r);
  EXPECT_FALSE(TimeScaleManager::IsActive(r));
  TimeScaleManager::Remove(r);
  TimeScaleManager::ResetTimeScale();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

}  // namespace
