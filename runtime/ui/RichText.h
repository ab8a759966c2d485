// RichText: the colour-tag markup of UI texts.
//
//   "90/100 <color=green>+ 10</color>"   "<color=#FF8000>hot <color=#FFFFFF80>and</color> cold"
//
// `<color=VALUE>` starts a run in that colour until the matching `</color>` (tags nest; a tag
// left open lasts to the end of the text). VALUE is #RRGGBB, #RRGGBBAA, or a colour name
// (red, green, blue, white, black, yellow, cyan, magenta, orange, grey...), optionally in
// quotes; tag names are case-insensitive. Anything else that looks like a tag — unknown tags,
// bad colour values, a '<' never closed by '>', a `</color>` with nothing open — stays as text.
// '\n' splits lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Color.h"

/// A stretch of one line in one colour.
struct RichTextRun {
  std::string text;
  /// False: drawn in the text's own colour; true: in `color` (alpha still multiplied).
  bool hasColor = false;
  Color color;
};

struct RichTextLine {
  std::vector<RichTextRun> runs;
};

class RichText {
 public:
  /// Splits `source` into lines of coloured runs; with `tags` false, only into lines.
  static std::vector<RichTextLine> Parse(std::string_view source, bool tags = true);
  /// The same into `lines`, writing over the lines and runs there: a text parsed again with the
  /// same shape (a counter's new number) takes nothing from the heap.
  static void ParseInto(std::string_view source, bool tags, std::vector<RichTextLine>& lines);
  /// The text a reader sees: tags removed, lines joined by '\n'.
  static std::string Strip(std::string_view source);
  /// The same into `out` (cleared first), keeping its storage: once `out` is large enough this
  /// takes nothing from the heap, so per-frame lookups by label stay allocation-free.
  static void StripInto(std::string_view source, std::string& out);
  /// Reads "#RRGGBB", "#RRGGBBAA" or a colour name; false when it is none of them.
  static bool ParseColor(std::string_view value, Color& out);
};
