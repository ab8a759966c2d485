// The window's settings in the preferences: defaults, a round trip, and damaged values read as
// their defaults with a warning naming the key.
#include "runtime/platform/DisplaySettings.h"

#include <gtest/gtest.h>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"

namespace {

// Passes settings through a Preferences object that has no file path, so each test starts from an
// empty store. Read turns stored entries into a DisplaySettings, Write puts them back, and
// NextFrameCap works on a plain number without the store.
TEST(DisplaySettings, DefaultsAreWindowedWithVsyncAndSixtyFramesAndARoundTripKeepsAChoice) {
  Preferences prefs{std::filesystem::path()};
  DisplaySettings s = DisplaySettings::Read(prefs);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(s.frameCap, 60);
  s.fullscreen = true;
  s.vsync = false;
  s.frameCap = 144;
  s.Write(prefs);
  EXPECT_EQ(DisplaySettings::Read(prefs), s);
  EXPECT_EQ(prefs.GetInt(DisplaySettings::FRAME_CAP), 144);
}

TEST(DisplaySettings, DamagedValuesReadAsTheirDefaultsWithOneWarningEach) {
  Preferences prefs{std::filesystem::path()};
  prefs.SetString(DisplaySettings::FULLSCREEN, "yes");
  prefs.SetInt(DisplaySettings::VSYNC, 7);
  prefs.SetInt(DisplaySettings::FRAME_CAP, -30);
  // The capture starts after the damaged values are stored, so the counts below cover the reading
  // alone.
  LogCapture log;
  const DisplaySettings s = DisplaySettings::Read(prefs, true);
  EXPECT_EQ(s, DisplaySettings{});
  EXPECT_EQ(log.Count("FULLSCREEN"), 1);
  EXPECT_EQ(log.Count("VSYNC"), 1);
  EXPECT_EQ(log.Count("FRAME_CAP"), 1);
  // The fallback lives in the returned settings only: the stored 7 must survive the read.
  EXPECT_EQ(prefs.GetInt(DisplaySettings::VSYNC), 7) << "reading changes nothing stored";
}

TEST(DisplaySettings, TheFrameCapStepsThroughItsChoicesAndBackToTheFirst) {
  int cap = 60;
  std::vector<int> seen;
  // Each result is fed back as the next cap, so five steps from 60 visit all five choices and end
  // at 60 again.
  for (int i = 0; i < 5; ++i) seen.push_back(cap = DisplaySettings::NextFrameCap(cap));
  EXPECT_EQ(seen, (std::vector<int>{120, 144, 0, 30, 60}));
  EXPECT_EQ(DisplaySettings::NextFrameCap(75), 30) << "a hand-written cap steps to the first";
}

}  // namespace
