// A measured run's summary: frames in which a menu held the world still are left out of the times,
// not out of the heap figures.
#include "runtime/platform/FrameMeter.h"

#include <gtest/gtest.h>

namespace {
FrameSample Frame(double simMs, uint64_t allocations, bool held) {
  FrameSample s;
  s.simMs = simMs;
  s.drawMs = simMs / 2;
  s.allocations = allocations;
  s.frozen = held;
  return s;
}
}  // namespace

TEST(FrameMeter, FrozenFramesLeaveTheTimesButCountForTheHeap) {
  FrameMeter meter(8);
  // Three frames of play and two cheap ones in a menu, which would pull the median down.
  for (double ms : {3.0, 4.0, 5.0}) meter.Add(Frame(ms, 0, false));
  meter.Add(Frame(0.5, 2, true));
  meter.Add(Frame(0.6, 0, true));
  const FrameSummary s = meter.Summarise();
  EXPECT_EQ(s.frames, 5u);
  EXPECT_EQ(s.frozenFrames, 2u);
  EXPECT_DOUBLE_EQ(s.simMedianMs, 4.0);
  EXPECT_DOUBLE_EQ(s.simMeanMs, 4.0);
  EXPECT_DOUBLE_EQ(s.simP99Ms, 5.0);
  EXPECT_DOUBLE_EQ(s.drawMedianMs, 2.0);
  EXPECT_DOUBLE_EQ(s.allocationsPerFrame, 2.0 / 5);
  EXPECT_EQ(s.framesAllocating, 1u);
}

TEST(FrameMeter, ARunFrozenThroughoutIsTimedOnEveryFrame) {
  FrameMeter meter(4);
  meter.Add(Frame(0.5, 0, true));
  meter.Add(Frame(0.7, 0, true));
  meter.Add(Frame(0.9, 0, true));
  const FrameSummary s = meter.Summarise();
  EXPECT_EQ(s.frozenFrames, 3u);
  EXPECT_DOUBLE_EQ(s.simMedianMs, 0.7);
  EXPECT_NEAR(s.simMeanMs, 0.7, 1e-12);
}
