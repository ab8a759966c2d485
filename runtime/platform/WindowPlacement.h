// WindowPlacement: where the desktop window sat and how big it was when last windowed, kept in
// the preferences store under "WINDOW_X", "WINDOW_Y", "WINDOW_WIDTH" and "WINDOW_HEIGHT" (screen
// coordinates of the desktop, the window's inside without its frame), so the next launch opens
// it there. A place that no screen shows any more (a monitor unplugged) is dropped for the
// primary screen's centre; a size larger than the screen is shrunk to fit it.
#pragma once

#include <span>
#include <string>

class Preferences;

/// A rectangle of the desktop in screen coordinates (origin top-left, y down).
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct WindowPlacement {
  static inline const std::string X = "WINDOW_X";
  static inline const std::string Y = "WINDOW_Y";
  static inline const std::string WIDTH = "WINDOW_WIDTH";
  static inline const std::string HEIGHT = "WINDOW_HEIGHT";
  /// Stored sizes outside [MIN_SIZE, MAX_SIZE] are not a window's and are ignored.
  static constexpr int MIN_SIZE = 64;
  static constexpr int MAX_SIZE = 16384;
  /// A window counts as on a screen when at least this many pixels of it, each way, are.
  static constexpr int MIN_VISIBLE = 48;

  /// Top-left corner, when one is known.
  bool hasPosition = false;
  int x = 0, y = 0;
  /// Size, when one is known (0 × 0 otherwise).
  int width = 0, height = 0;

  /// The stored placement; a missing or damaged position or size is left unknown.
  static WindowPlacement Read(const Preferences& prefs);
  /// Stores the placement (only what changed); an unknown position or size is left as stored.
  void Write(Preferences& prefs) const;
  bool hasSize() const { return width > 0 && height > 0; }

  /// The placement made to fit `screens` (the usable area of each of the desktop's displays, the
  /// primary first): a position no screen shows enough of is forgotten, so the window opens
  /// centred on the primary screen, and a size larger than the screen it lands on shrinks to
  /// fit it, keeping its shape.
  WindowPlacement FitTo(std::span<const ScreenRect> screens) const;

  bool operator==(const WindowPlacement&) const = default;
};
