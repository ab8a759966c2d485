// Slider: a value between minValue and maxValue shown by a fill rect and a handle that run
// left to right, set by code or by pressing and dragging along it.
//
// The fill's right anchor and the handle's anchors follow the value along x; their y anchors
// stay as authored. Pointer positions are read across the fill's parent rect (or the handle's,
// or the slider's own when it has neither), like a slide area.
#pragma once

#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIEvent.h"

class Slider : public Selectable, public IDragHandler {
  COMPONENT(Slider)

 public:
  float minValue = 0;
  float maxValue = 1;
  /// Rounds the value to integers.
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  /// Raised with the new value when it changes (not by SetValueWithoutNotify).
  UIEvent<float> onValueChanged;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;

  /// The current value, within the range.
  float value() const { return _value; }
  /// Clamps (and rounds) `v`, moves the fill and handle, raises onValueChanged if it changed.
  void SetValue(float v);
  /// SetValue without raising onValueChanged.
  void SetValueWithoutNotify(float v);
  /// The value as 0..1 of the range.
  float normalizedValue() const;
  /// Sets the value from 0..1 of the range (clamped); raises onValueChanged on a change.
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

 private:
  float Constrain(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vec2 screen);

  float _value = 0;
};
