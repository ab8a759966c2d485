// The real program in a window on a virtual X server: F11 switches to fullscreen and back to the
// window's own size, and the next launch opens as the last one was left (the windowed size and
// place, fullscreen or not). Skipped where there is no xvfb-run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempDir.h"
#include "runtime/platform/DisplaySettings.h"
#include "runtime/platform/WindowPlacement.h"
#include "runtime/prefs/Preferences.h"

namespace {

constexpr const char* XVFB_RUN = "/usr/bin/xvfb-run";

// Runs the game windowed for `seconds` on a 1080 x 2340 screen with `script` replayed.
ProgramResult RunWindowed(const TempDir& data, const std::string& script, double seconds) {
  const std::string scriptFile = data.Write("keys.jsonl", script).string();
  // Display numbers from 150 up, clear of other windowed tests that start from 99.
  return RunProgram(
      XVFB_RUN,
      {"-n", "150", "-a", "-s", "-screen 0 1080x2340x24", STARWAKE_BINARY, "--seconds",
       std::to_string(seconds), "--seed", "1", "--data-dir", data.path().string(), "--input-script",
       scriptFile},
      // Under the sanitizers: D-Bus and the GL driver keep memory until exit,
      // which is theirs, not a leak of ours.
      {"-ALSOFT_DRIVERS", "-SDL_VIDEODRIVER", "-SDL_AUDIODRIVER", "ASAN_OPTIONS=detect_leaks=0"});
}

// The "display:" lines, in order, as one text (without the view and the renderer's name, which
// depend on the machine's drivers).
std::string DisplayLines(const ProgramResult& r) {
  std::string lines;
  for (const std::string* stream : {&r.out, &r.err}) {
    size_t at = 0;
    while ((at = stream->find("display: ", at)) != std::string::npos) {
      const size_t end = std::min(stream->find('\n', at), stream->find(", view", at));
      lines += stream->substr(at, end - at) + "\n";
      at = end;
    }
  }
  return lines;
}

class WindowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(XVFB_RUN, X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
  }
  TempDir data;
};

TEST_F(WindowEndToEnd, F11GoesFullscreenAndBackAndTheNextLaunchOpensAsThisOneWasLeft) {
  {
    Preferences prefs(data.path() / "preferences.json");
    WindowPlacement p;
    p.hasPosition = true;
    p.x = 100;
    p.y = 200;
    p.width = 500;
    p.height = 1083;
    p.Write(prefs);
    prefs.Save();
  }
  // F11 twice, then once more: the run ends in fullscreen.
  ProgramResult first = RunWindowed(data,
                                    "{\"t\":0.3,\"key\":\"F11\"}\n{\"t\":0.8,\"key\":\"F11\"}\n"
                                    "{\"t\":1.3,\"key\":\"F11\"}\n",
                                    2);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(DisplayLines(first),
            "display: window 500x1083 at 100,200\n"
            "display: fullscreen 1080x2340\n"
            "display: windowed 500x1083\n"
            "display: fullscreen 1080x2340\n");
  {
    Preferences prefs(data.path() / "preferences.json");
    EXPECT_TRUE(DisplaySettings::Read(prefs).fullscreen);
    const WindowPlacement stored = WindowPlacement::Read(prefs);
    EXPECT_EQ(stored.width, 500) << "the window's own size, not the screen's";
    EXPECT_EQ(stored.height, 1083);
  }
  // The second launch opens fullscreen; F11 brings back the window it was closed at.
  ProgramResult second = RunWindowed(data, "{\"t\":0.5,\"key\":\"F11\"}\n", 1);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(DisplayLines(second),
            "display: window 500x1083 at 100,200\n"
            "display: fullscreen 1080x2340\n"
            "display: windowed 500x1083\n");
  Preferences prefs(data.path() / "preferences.json");
  EXPECT_FALSE(DisplaySettings::Read(prefs).fullscreen);
}

}  // namespace
