/*
 * Lays out rectangles from anchors, pivot and offsets in parent units, and carries a separate
 * mapping from those units to the screen. Canvas resolves whole frames; ResolveChild does one step
 * from parent to child.
 */
#include "runtime/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/ui/Canvas.h"

REGISTER_COMPONENT(RectTransform, 0);

// Min and absolute value keep the size positive when a negative scale swaps the corners.
Rect UiMapping::ApplyRect(const Rect& r) const {
  Vec2 a = Apply({r.x, r.y});
  Vec2 b = Apply({r.x + r.w, r.y + r.h});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::Describe(Fields& f) {
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("anchoredPosition", anchoredPosition);
  f("sizeDelta", sizeDelta);
}

// In a parent 400 wide at 0, anchors 0 to 1, sizeDelta -40 and pivot 0.5 give a width of 360
// starting at 200 - 180 = 20.
Rect RectTransform::LayoutIn(const Rect& parent) const {
  Vec2 origin{parent.x, parent.y};
  Vec2 parentSize{parent.w, parent.h};
  Vec2 lo = origin + parentSize * anchorMin;
  Vec2 hi = origin + parentSize * anchorMax;
  Vec2 size = hi - lo + sizeDelta;
  Vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
  Vec2 min = pivotPoint - size * pivot;
  return {min.x, min.y, size.x, size.y};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

UiFrame RectTransform::ResolveChild(const Transform& child, const UiFrame& parent) {
  const RectTransform* rt = FinalComponent<RectTransform>(child.gameObject());
  UiFrame f;
  f.rect = rt ? rt->LayoutIn(parent.rect) : parent.rect;
  const Vec3& offset = child.localPosition();
  f.rect.x += offset.x;
  f.rect.y += offset.y;
  // The child's units are the parent's, scaled about the child's pivot.
  Vec2 p = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec2 pivotPoint{f.rect.x + f.rect.w * p.x, f.rect.y + f.rect.h * p.y};
  Vec2 s{child.localScale().x, child.localScale().y};
  f.toScreen.scale = parent.toScreen.scale * s;
  // Keeps the pivot fixed on the screen: with an identity parent, pivot 100 and scale 2, the
  // offset is -100, and 2 * 100 - 100 is again 100.
  f.toScreen.offset =
      parent.toScreen.offset + parent.toScreen.scale * pivotPoint * (Vec2{1, 1} - s);
  return f;
}

Rect RectTransform::ScreenRect() const {
  UiFrame f;
  if (!Canvas::ResolveFrame(transform(), f)) return {};
  return f.ScreenRect();
}

Vec2 RectTransform::ScreenCenter() const {
  Rect r = ScreenRect();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

void RectTransform::SetScreenPosition(Vec2 p) {
  Transform* parent = transform().parent();
  UiFrame parentFrame;
  if (!parent || !Canvas::ResolveFrame(*parent, parentFrame)) {
    Log::Warning("RectTransform: " + name() + " has no canvas to place it on the screen");
    return;
  }
  UiFrame self = ResolveChild(transform(), parentFrame);
  // The pivot's screen point moves with the parent's map, so shift by the parent-unit delta.
  Vec2 pivotLocal{self.rect.x + self.rect.w * pivot.x, self.rect.y + self.rect.h * pivot.y};
  Vec2 target = parentFrame.toScreen.Inverse(p);
  // LayoutIn adds anchoredPosition directly to the pivot point, so the difference in parent units
  // moves it exactly onto the target.
  anchoredPosition += target - pivotLocal;
}
