/*
 * Converts screen coordinates to surface coordinates, and supplies the tinted colour and rectangle
 * hit test that graphics share.
 */
#include "runtime/ui/Graphic.h"

#include <algorithm>

#include "runtime/core/Runtime.h"

UiDrawContext::UiDrawContext(Painter& painter)
    : _painter(painter),
      _sx(static_cast<float>(painter.width()) / static_cast<float>(std::max(1, Screen::width()))),
      _sy(static_cast<float>(painter.height()) / static_cast<float>(std::max(1, Screen::height()))),
      _height(static_cast<float>(painter.height())) {}

// The flip needs the rect's top edge: at scale 2 on a surface 200 high, y = 10 and h = 20 give 200
// - 60 = 140.
Rect UiDrawContext::ToSurface(const Rect& s) const {
  return {s.x * _sx, _height - (s.y + s.h) * _sy, s.w * _sx, s.h * _sy};
}

Vec2 UiDrawContext::ToSurface(Vec2 s) const {
  return {s.x * _sx, _height - s.y * _sy};
}

void Graphic::Describe(Fields& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

Color Graphic::drawColor() const {
  return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a};
}

bool Graphic::HitTest(Vec2 p, const UiFrame& frame) const {
  Rect r = frame.ScreenRect();
  return r.w > 0 && r.h > 0 && r.Contains(p);
}
