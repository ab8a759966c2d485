// InputScript: recorded player actions replayed into a run (--input-script FILE), for
// end-to-end tests and reproducible sessions.
//
// One JSON object per line; blank lines and lines starting with '#' are skipped:
//   {"t": 1.0, "click": "Play"}      clicks the centre of the visible button whose object name
//                                    or label text is "Play" (none visible: the script fails)
//   {"t": 2.0, "down": [624, 900]}   pointer down / drag (move) / up at a point given in
//   {"t": 2.1, "drag": [700, 900]}   1248 × 2688 reference pixels, origin bottom-left, y up,
//   {"t": 2.5, "up":   [700, 900]}   mapped onto the screen like a screen-space canvas
//   {"t": 3.0, "key": "space"}       press, released at the next frame
//   {"t": 3.0, "keydown": "w"}       held until
//   {"t": 4.0, "keyup": "w"}
//   {"rt": 5, "app": "background"}   the application goes to the background (as a minimised
//   {"rt": 6, "app": "foreground"}   window does) and comes back
// "t" is the scaled game clock (Time::time()) in seconds; a line fires at the first frame whose
// clock has reached it. Because the game clock stops while the game is paused (time scale 0),
// a line may give "rt" instead: real seconds since start (Time::unscaledTime()). Lines fire in
// file order, each once its own clock has reached it; times of one clock never go backwards.
// Key names: w a s d up down left right space e enter escape (case-insensitive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/input/Key.h"

struct InputScriptEvent {
  enum class Kind { Down, Drag, Up, Key, KeyDown, KeyUp, Click, App };
  enum class Clock { Game, Real };

  double time = 0;  // seconds on `clock`
  Clock clock = Clock::Game;
  Kind kind = Kind::Down;
  Vec2 position{0, 0};  // reference pixels, for Down/Drag/Up
  Key key = Key::Space;
  std::string label;        // for Click
  bool background = false;  // for App: to the background (true) or back (false)
  int line = 0;             // 1-based line in the file
};

class InputScript {
 public:
  /// Largest script file read, in bytes.
  static constexpr uint64_t MAX_BYTES = 16u << 20;
  /// Longest line, in bytes.
  static constexpr size_t MAX_LINE_BYTES = 4096;
  /// Largest distance of a point from the origin on either axis, in reference pixels.
  static constexpr double MAX_COORDINATE = 1e6;
  /// Bad lines listed in an error; the rest are counted.
  static constexpr int MAX_LISTED_ERRORS = 20;

  /// Reads and checks the file at `path`: a regular file of at most MAX_BYTES, lines of at most
  /// MAX_LINE_BYTES. On failure returns nullopt and puts in `error` one line per problem,
  /// "FILE:LINE: what is wrong" (the first MAX_LISTED_ERRORS, then how many more).
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  /// The same for text already read; `file` names it in messages.
  static std::optional<InputScript> Parse(std::string_view text, const std::string& file,
                                          std::string& error);

  /// The lines in file order.
  const std::vector<InputScriptEvent>& events() const { return _events; }
  /// The file name messages use.
  const std::string& file() const { return _file; }

 private:
  std::string _file;
  std::vector<InputScriptEvent> _events;
};
