// Where the window reopens: the stored place and size, kept when a screen still shows it, the
// primary screen's centre when none does, and a size shrunk to the screen it lands on.
#include "runtime/platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include "runtime/prefs/Preferences.h"

namespace {

WindowPlacement At(int x, int y, int w, int h) {
  WindowPlacement p;
  p.hasPosition = true;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  return p;
}

TEST(WindowPlacement, ARoundTripThroughThePreferencesAndDamagedEntriesLeftUnknown) {
  Preferences prefs{std::filesystem::path()};
  EXPECT_EQ(WindowPlacement::Read(prefs), WindowPlacement{});
  At(-300, 40, 500, 1000).Write(prefs);
  EXPECT_EQ(WindowPlacement::Read(prefs), At(-300, 40, 500, 1000));
  prefs.SetInt(WindowPlacement::WIDTH, 20);  // no window is that small
  prefs.SetString(WindowPlacement::Y, "top");
  const WindowPlacement p = WindowPlacement::Read(prefs);
  EXPECT_FALSE(p.hasPosition);
  EXPECT_FALSE(p.hasSize());
}

TEST(WindowPlacement, FitsTheScreensThereAreNow) {
  const std::vector<ScreenRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowPlacement stored;
    WindowPlacement expected;
  };
  WindowPlacement centred = At(0, 0, 540, 1000);
  centred.hasPosition = false;
  WindowPlacement unknown;
  const Case cases[] = {
      {"on the primary screen", At(100, 50, 540, 1000), At(100, 50, 540, 1000)},
      {"on the second screen", At(2000, 10, 500, 1000), At(2000, 10, 500, 1000)},
      {"half off a screen", At(1700, 900, 540, 1000), At(1700, 900, 540, 1000)},
      {"on a screen unplugged since", At(4000, 100, 540, 1000), centred},
      {"above every screen", At(100, -5000, 540, 1000), centred},
      {"taller than its screen", At(2000, 0, 600, 2048), At(2000, 0, 300, 1024)},
      {"nothing stored", unknown, unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(c.stored.FitTo(screens), c.expected) << c.what;
}

}  // namespace
