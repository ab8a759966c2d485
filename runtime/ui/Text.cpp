#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(Text, 0);

namespace {
// Sizes a moving text is made at: 2 pixels apart while small, 8 % apart above. Each new pixel
// size of a growing number or a panel popping open made a new line (a dozen blocks of heap);
// stretching the next size down by a few per cent looks the same on text in motion.
float MadeSize(float size) {
  float made = 4;
  while (made < size) made = std::max(made + 2, std::round(made * 1.08f));
  return made;
}
}  // namespace

void Text::Describe(Fields& f) {
  Graphic::Describe(f);
  f("text", text);
  f("fontSize", fontSize);
  f("alignment", alignment);
  f("verticalAlignment", verticalAlignment);
  f("richText", richText);
}

std::string Text::PlainText() const {
  if (!richText) return text;
  return RichText::Strip(text);
}

void Text::PlainTextInto(std::string& out) const {
  if (richText)
    RichText::StripInto(text, out);
  else
    out.assign(text);
}

const std::vector<RichTextLine>& Text::lines() {
  if (!_parsed || _parsedRich != richText || _parsedText != text) {
    RichText::ParseInto(text, richText, _lines);
    _parsedText = text;
    _parsedRich = richText;
    _parsed = true;
  }
  return _lines;
}

void Text::Draw(UiDrawContext& ctx, const UiFrame& frame) {
  Color base = drawColor();
  if (base.a <= 0 || text.empty()) return;
  float size = fontSize * std::fabs(frame.toScreen.scale.y) * ctx.surfaceScaleY();
  if (size < 1) return;
  Painter& p = ctx.painter();
  Rect box = ctx.ToSurface(frame.ScreenRect());
  const std::vector<RichTextLine>& all = lines();
  // A size that keeps moving is made at the next of a few sizes and stretched to its own.
  float made = SizeMoving(size) ? MadeSize(size) : size;
  float scale = made == size ? 1.0f : size / made;
  auto measure = [&](std::string_view t) { return p.MeasureText(t, made) * scale; };

  // Line heights come from the font; an empty line still takes one size.
  float lineHeight = std::max(size, measure("Ag").y);
  float total = lineHeight * static_cast<float>(all.size());
  float y = box.y;
  if (verticalAlignment == TextVerticalAlign::Middle) y += (box.h - total) * 0.5f;
  if (verticalAlignment == TextVerticalAlign::Bottom) y += box.h - total;

  for (const RichTextLine& line : all) {
    float width = 0;
    for (const RichTextRun& run : line.runs) width += measure(run.text).x;
    float x = box.x;
    if (alignment == TextAlign::Center) x += (box.w - width) * 0.5f;
    if (alignment == TextAlign::Right) x += box.w - width;
    for (const RichTextRun& run : line.runs) {
      // A tagged run keeps its hue under the tint and fades with the text.
      Color t = tint();
      Color c = run.hasColor ? Color{run.color.r * t.r, run.color.g * t.g, run.color.b * t.b,
                                     run.color.a * base.a}
                             : base;
      if (scale == 1.0f)
        p.DrawText(run.text, {x, y}, size, c);
      else
        p.DrawTextScaled(run.text, {x, y}, made, scale, c);
      x += measure(run.text).x;
    }
    y += lineHeight;
  }
}

bool Text::SizeMoving(float size) {
  if (_drawnSize == 0) _drawnSize = size;  // a first draw has nothing to move from
  if (size != _drawnSize) {
    _drawnSize = size;
    _steadyDraws = 0;
  } else if (_steadyDraws < STEADY_DRAWS) {
    ++_steadyDraws;
  }
  return _steadyDraws < STEADY_DRAWS;
}
