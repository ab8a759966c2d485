// Text: a label drawn in its rect, one or more lines ('\n'), with rich-text colour tags.
// fontSize is in reference pixels (it scales with the canvas like everything else). Texts are
// not raycast targets unless asked, so a label never blocks the button or area beneath it.
#pragma once

#include <string>
#include <vector>

#include "runtime/ui/Graphic.h"
#include "runtime/ui/RichText.h"

enum class TextVerticalAlign { Top, Middle, Bottom };
ENUM_NAMES(TextAlign, {"Left", 0}, {"Center", 1}, {"Right", 2});
ENUM_NAMES(TextVerticalAlign, {"Top", 0}, {"Middle", 1}, {"Bottom", 2});

class Text : public Graphic {
  COMPONENT(Text)

 public:
  std::string text;
  /// Line size in reference pixels.
  float fontSize = 48;
  TextAlign alignment = TextAlign::Left;
  TextVerticalAlign verticalAlignment = TextVerticalAlign::Top;
  /// Whether colour tags are read (false: drawn as written).
  bool richText = true;

  /// Draws a size must stay the same before the text is made at that exact size again.
  static constexpr int STEADY_DRAWS = 30;

  Text() { raycastTarget = false; }
  void Describe(Fields& f) override;
  void Draw(UiDrawContext& ctx, const UiFrame& frame) override;

  /// What a reader sees: the text with its tags removed.
  std::string PlainText() const;
  /// The same into `out`, keeping its storage (no allocation once it is large enough).
  void PlainTextInto(std::string& out) const;
  /// The parsed lines of the current text (parsed again only when the text changes).
  const std::vector<RichTextLine>& lines();

 private:
  // True while the drawn pixel size keeps changing (a number growing or shrinking).
  bool SizeMoving(float size);

  std::vector<RichTextLine> _lines;
  float _drawnSize = 0;  // pixel size of the last draw (0: never drawn)
  int _steadyDraws = STEADY_DRAWS;
  std::string _parsedText;
  bool _parsedRich = true;
  bool _parsed = false;
};
