/*
 * Keeps one constrained value and mirrors it in the x anchors of the fill and handle. Code and
 * pointer input meet in SetValue, which constrains, moves the visuals and then notifies; a pointer
 * position first becomes a fraction of the slide area's width.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/Canvas.h"

REGISTER_COMPONENT(Slider, 0);

void Slider::Describe(Fields& f) {
  Selectable::Describe(f);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("wholeNumbers", wholeNumbers);
  f("value", _value);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
}

void Slider::OnCreate() {
  Selectable::OnCreate();
  _value = Constrain(_value);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

float Slider::Constrain(float v) const {
  // Ordering the bounds gives Clamp a valid range even when minValue is above maxValue.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = mathf::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  float old = _value;
  SetValueWithoutNotify(v);
  // Compares after constraining: in a 0..1 range, setting 1.5 while at 1 raises nothing.
  if (_value != old) onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
  _value = Constrain(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  return mathf::InverseLerp(minValue, maxValue, _value);
}

void Slider::SetNormalizedValue(float n) {
  // With a range of 10..20, n = 0.25 gives 12.5, or 13 with wholeNumbers.
  SetValue(mathf::LerpUnclamped(minValue, maxValue, mathf::Clamp01(n)));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = n;
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin.x = n;
    handle->anchorMax.x = n;
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  const Transform* area = &transform();
  if (RectTransform* fill = fillRect.Get(); fill && fill->transform().parent())
    area = fill->transform().parent();
  else if (RectTransform* handle = handleRect.Get(); handle && handle->transform().parent())
    area = handle->transform().parent();
  UiFrame frame;
  if (!Canvas::ResolveFrame(*area, frame)) return;
  Rect r = frame.ScreenRect();
  // An area without width has no fraction to read, and the division below needs a non-zero width.
  if (r.w <= 0) return;
  SetNormalizedValue((screen.x - r.x) / r.w);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
  if (IsInteractable()) SetFromPointer(data.position);
}
