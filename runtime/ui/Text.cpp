#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(Text, 0);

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
    _lines = RichText::Parse(text, richText);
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

  // Line heights come from the font; an empty line still takes one size.
  float lineHeight = std::max(size, p.MeasureText("Ag", size).y);
  float total = lineHeight * static_cast<float>(all.size());
  float y = box.y;
  if (verticalAlignment == TextVerticalAlign::Middle) y += (box.h - total) * 0.5f;
  if (verticalAlignment == TextVerticalAlign::Bottom) y += box.h - total;

  for (const RichTextLine& line : all) {
    float width = 0;
    for (const RichTextRun& run : line.runs) width += p.MeasureText(run.text, size).x;
    float x = box.x;
    if (alignment == TextAlign::Center) x += (box.w - width) * 0.5f;
    if (alignment == TextAlign::Right) x += box.w - width;
    for (const RichTextRun& run : line.runs) {
      // A tagged run keeps its hue under the tint and fades with the text.
      Color t = tint();
      Color c = run.hasColor ? Color{run.color.r * t.r, run.color.g * t.g, run.color.b * t.b,
                                     run.color.a * base.a}
                             : base;
      p.DrawText(run.text, {x, y}, size, c);
      x += p.MeasureText(run.text, size).x;
    }
    y += lineHeight;
  }
}
