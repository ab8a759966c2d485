/*
 * Moves display settings between the preferences store and a plain struct. Reading validates each
 * value on its own, so one bad entry leaves the others intact, while writing stores the fields
 * without range checks.
 */
#include "runtime/platform/DisplaySettings.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"

namespace {

// The integer under `key` when it is one and `valid` accepts it; `def` otherwise.
template <class Valid>
int ReadInt(const Preferences& prefs, const std::string& key, int def, bool warn, Valid valid) {
  if (!prefs.HasKey(key)) return def;
  // Two different defaults tell an integer apart from a value of another kind.
  const int v = prefs.GetInt(key, 0);
  // A stored 0 gives 0 for both defaults and counts as an integer; a value of another kind gives
  // 0, then 1, and is rejected.
  const bool isInt = v != 0 || prefs.GetInt(key, 1) == 0;
  if (isInt && valid(v)) return v;
  if (warn)
    Log::Warning("display: the stored " + key + " is not a valid setting; using " +
                 std::to_string(def));
  return def;
}

bool IsSwitch(int v) {
  return v == 0 || v == 1;
}

void WriteInt(Preferences& prefs, const std::string& key, int value) {
  // The default differs from the value being written, so an entry of another kind never passes as
  // equal and gets overwritten.
  if (!prefs.HasKey(key) || prefs.GetInt(key, value + 1) != value) prefs.SetInt(key, value);
}

}  // namespace

DisplaySettings DisplaySettings::Read(const Preferences& prefs, bool warn) {
  DisplaySettings s;
  s.fullscreen = ReadInt(prefs, FULLSCREEN, 0, warn, IsSwitch) == 1;
  s.vsync = ReadInt(prefs, VSYNC, 1, warn, IsSwitch) == 1;
  s.frameCap = ReadInt(prefs, FRAME_CAP, DEFAULT_FRAME_CAP, warn,
                       [](int v) { return v == 0 || (v >= MIN_FRAME_CAP && v <= MAX_FRAME_CAP); });
  return s;
}

void DisplaySettings::Write(Preferences& prefs) const {
  WriteInt(prefs, FULLSCREEN, fullscreen ? 1 : 0);
  WriteInt(prefs, VSYNC, vsync ? 1 : 0);
  WriteInt(prefs, FRAME_CAP, frameCap);
}

int DisplaySettings::NextFrameCap(int cap) {
  auto it = std::find(FRAME_CAPS.begin(), FRAME_CAPS.end(), cap);
  // The increment inside the test also wraps the end of the list: 144 steps to 0, and 0 steps to
  // 30.
  if (it == FRAME_CAPS.end() || ++it == FRAME_CAPS.end()) return FRAME_CAPS.front();
  return *it;
}

bool DisplaySettings::Offered() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}
