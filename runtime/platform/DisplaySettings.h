// DisplaySettings: how the desktop window presents frames — fullscreen or windowed, waiting for
// the screen's refresh (vsync), and a frame cap for screens without it — kept in the preferences
// store under "FULLSCREEN", "VSYNC" and "FRAME_CAP". The program reads them when it opens its
// window and again every frame, so a change made in the settings panel (or by F11) applies at
// once. A stored value of the wrong kind or outside its range reads as its default.
#pragma once

#include <array>
#include <string>

class Preferences;

struct DisplaySettings {
  static inline const std::string FULLSCREEN = "FULLSCREEN";
  static inline const std::string VSYNC = "VSYNC";
  static inline const std::string FRAME_CAP = "FRAME_CAP";
  /// Frames per second at most, by default.
  static constexpr int DEFAULT_FRAME_CAP = 60;
  /// The caps the settings panel steps through; 0 is no cap.
  static constexpr std::array<int, 5> FRAME_CAPS{30, 60, 120, 144, 0};
  /// Stored caps outside [MIN_FRAME_CAP, MAX_FRAME_CAP] (other than 0) read as the default.
  static constexpr int MIN_FRAME_CAP = 10;
  static constexpr int MAX_FRAME_CAP = 1000;

  bool fullscreen = false;
  bool vsync = true;
  /// Frames per second at most; 0 for no cap.
  int frameCap = DEFAULT_FRAME_CAP;

  /// The stored settings; with `warn`, each damaged value is named in one warning.
  static DisplaySettings Read(const Preferences& prefs, bool warn = false);
  /// Stores the settings (only what changed, so an unchanged store stays clean).
  void Write(Preferences& prefs) const;
  /// The cap after `cap` in FRAME_CAPS (a cap not in the list steps to the first).
  static int NextFrameCap(int cap);
  /// Whether this build has a desktop window these settings apply to (not in a browser).
  static bool Offered();

  bool operator==(const DisplaySettings&) const = default;
};
