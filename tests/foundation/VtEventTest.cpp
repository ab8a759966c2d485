// VtEvent: raises on change only, synchronously, and re-entrant writes nest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/VtEvent.h"

namespace {

// Replays writes against a VtEvent and checks which ones reach the listeners and in what order. A
// table of float sequences runs through one parameterised test on a fresh event, while the single
// tests cover the starting value, late listeners, writes made inside a listener and removal of a
// member listener. Listeners record into locals captured by reference, so the results can be read
// as soon as SetValue returns.
struct WriteCase {
  const char* name;
  std::vector<float> writes;
  std::vector<float> raised;
};

class VtEventWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(VtEventWrites, RaisesOnlyWhenTheValueChanges) {
  const WriteCase& c = GetParam();
  VtEvent<float> e;
  std::vector<float> raised;
  e.AddListener([&](float v) { raised.push_back(v); });
  for (float w : c.writes) e.SetValue(w);
  // A size mismatch has to end the test here, because the loop below indexes the expected list by
  // the size of the recorded one.
  ASSERT_EQ(raised.size(), c.raised.size());
  for (size_t i = 0; i < raised.size(); ++i) {
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on the right value.
    if (std::isnan(c.raised[i]))
      EXPECT_TRUE(std::isnan(raised[i])) << i;
    else
      EXPECT_EQ(raised[i], c.raised[i]) << i;
  }
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, VtEventWrites,
                         ::testing::Values(WriteCase{"FirstZeroIsNoChange", {0}, {}},
                                           WriteCase{"SameTwiceRaisesOnce", {5, 5}, {5}},
                                           WriteCase{"BackAndForth", {5, 3, 5}, {5, 3, 5}},
                                           WriteCase{"NaNEqualsNaN", {NaN, NaN}, {NaN}},
                                           WriteCase{"NaNThenNumber", {NaN, 1}, {NaN, 1}},
                                           WriteCase{"NegativeZeroEqualsZero", {-0.0f}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VtEventTest, NewIntHoldsZeroAndRaisesOnceForRepeatedWrite) {
  VtEvent<int> e;
  EXPECT_EQ(e.Value(), 0);
  int raised = 0;
  e.onValueChanged().Add([&](int) { ++raised; });
  e.SetValue(5);
  e.SetValue(5);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(e.Value(), 5);
}

TEST(VtEventTest, AddingAListenerDoesNotCallItWithTheCurrentValue) {
  VtEvent<int> e;
  e.SetValue(7);
  int raised = 0;
  e.AddListener([&](int) { ++raised; });
  EXPECT_EQ(raised, 0);
}

TEST(VtEventTest, ValueIsStoredBeforeListenersRun) {
  VtEvent<int> e;
  // Starts at -1 so that neither an uncalled listener nor the old value 0 can pass for 9.
  int seen = -1;
  e.AddListener([&](int) { seen = e.Value(); });
  e.SetValue(9);
  EXPECT_EQ(seen, 9);
}

TEST(VtEventTest, ReentrantWriteReachesAllListenersBeforeTheOuterRaiseGoesOn) {
  VtEvent<int> e;
  std::vector<std::string> calls;
  e.AddListener([&](int v) {
    calls.push_back("a" + std::to_string(v));
    if (v == 1) e.SetValue(2);
  });
  e.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
  e.SetValue(1);
  // The first listener gets 1 and writes 2, which runs both listeners with 2 to the end. Only then
  // does the outer raise reach the second listener, still carrying 1, so the last value it hears
  // is not the stored one.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
  EXPECT_EQ(e.Value(), 2);
}

struct Panel {
  std::vector<int> shown;
  void Show(int v) { shown.push_back(v); }
};

TEST(VtEventTest, MemberListenerIsRemovedByOwnerAndMember) {
  VtEvent<int> e;
  Panel p;
  e.AddListener(&p, &Panel::Show);
  e.SetValue(1);
  EXPECT_TRUE(e.RemoveListener(&p, &Panel::Show));
  e.SetValue(2);
  EXPECT_EQ(p.shown, (std::vector<int>{1}));
}

}  // namespace
