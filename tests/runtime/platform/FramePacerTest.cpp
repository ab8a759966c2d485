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
