// The windowed loop's pacing: real steps between frames, none while in the background.
#include "runtime/platform/FramePacer.h"

#include <gtest/gtest.h>

TEST(FramePacer, StepsFollowTheWallClock) {
  FramePacer pacer;
  EXPECT_EQ(pacer.Next(100.0), 0.0) << "the first frame";
  EXPECT_NEAR(*pacer.Next(100.016), 0.016, 1e-9);
  EXPECT_NEAR(*pacer.Next(100.5), 0.484, 1e-9);
  EXPECT_EQ(pacer.Next(100.4), 0.0) << "a clock that steps back gives no negative step";
}

// A minimised game used to go on simulating, then catch up; now it stands still.
TEST(FramePacer, ABackgroundedGameRunsNoFramesAndResumesWhereItStood) {
  FramePacer pacer;
  pacer.Next(0);
  pacer.Next(0.016);
  pacer.SetPaused(true, 0.02);
  EXPECT_TRUE(pacer.paused());
  for (double t = 0.03; t < 60; t += 0.1) EXPECT_FALSE(pacer.Next(t)) << "at " << t;
  pacer.SetPaused(false, 60.0);
  EXPECT_FALSE(pacer.paused());
  EXPECT_NEAR(*pacer.Next(60.016), 0.016, 1e-9) << "no catch-up for the minute away";
  pacer.SetPaused(false, 70.0);
  EXPECT_NEAR(*pacer.Next(60.032), 0.016, 1e-9) << "resuming twice changes nothing";
}

// A window without vsync used to draw as fast as the machine could.
TEST(FramePacer, TheCapSpacesFramesAndMakesUpForALateWakeUp) {
  FramePacer pacer;
  pacer.SetFrameCap(50, false);
  pacer.Next(10.0);
  EXPECT_NEAR(pacer.WaitSeconds(10.005), 0.015, 1e-9);
  EXPECT_EQ(pacer.WaitSeconds(10.021), 0.0) << "due";
  // Woken 1 ms late: the next wait is 1 ms shorter, so the rate holds at 50.
  pacer.Next(10.021);
  EXPECT_NEAR(pacer.WaitSeconds(10.021), 0.019, 1e-9);
  // A stall of a second is not followed by a burst of frames.
  pacer.Next(11.0);
  EXPECT_NEAR(pacer.WaitSeconds(11.0), 0.02, 1e-9);
  pacer.SetFrameCap(0, false);
  pacer.Next(11.02);
  EXPECT_EQ(pacer.WaitSeconds(11.02), 0.0) << "no cap";
}

TEST(FramePacer, WithVsyncTheCapLeavesTheRefreshToPaceTheFrames) {
  FramePacer pacer;
  pacer.SetFrameCap(60, true);
  pacer.Next(0);
  // A frame may start a little before 1/60 s, so it never waits past the refresh.
  EXPECT_LT(pacer.WaitSeconds(0), 1.0 / 60);
  EXPECT_GT(pacer.WaitSeconds(0), 0.9 / 60);
}

TEST(FramePacer, ACalmScreenLeftAloneDropsToItsIdleRateUntilInputComes) {
  FramePacer pacer;
  pacer.SetFrameCap(60, false);
  pacer.SetIdleRate(5, 1.0);
  pacer.Next(0);
  EXPECT_FALSE(pacer.Idle(0.5));
  EXPECT_NEAR(pacer.WaitSeconds(0), 1.0 / 60, 1e-9);
  EXPECT_TRUE(pacer.Idle(1.0)) << "a second without input";
  pacer.Next(1.0);
  EXPECT_NEAR(pacer.WaitSeconds(1.0), 0.2, 1e-9);
  // A key half-way through the idle wait: the next frame is due at once, at the full rate after.
  pacer.NoteActivity(1.1);
  EXPECT_EQ(pacer.WaitSeconds(1.1), 0.0);
  EXPECT_FALSE(pacer.Idle(1.1));
  pacer.Next(1.1);
  EXPECT_NEAR(pacer.WaitSeconds(1.1), 1.0 / 60, 1e-9);
  // Without an idle rate (a run being played) the loop never slows down.
  pacer.SetIdleRate(0, 1.0);
  EXPECT_FALSE(pacer.Idle(100.0));
}
