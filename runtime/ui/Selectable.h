// Selectable: the base of interactive widgets (Button, Slider). It can be made non-interactable
// — then pointers pass it by and it shows the disabled tint — and it tints its target graphic
// normal, pressed or disabled.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/PointerEvents.h"

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  /// The graphic tinted by state; a Graphic on the same object when left empty.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Whether the widget accepts pointers and keys when active.
  bool interactable() const { return _interactable; }
  /// Turns interaction on or off; the tint follows at once.
  void SetInteractable(bool interactable);
  /// Held down by a pointer right now.
  bool pressed() const { return _pressed; }
  /// Interactable, enabled and active: pointers and keys reach it.
  bool IsInteractable() const { return _interactable && isActiveAndEnabled(); }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

 protected:
  /// Puts the tint of the current state on the target graphic.
  void RefreshTint();

 private:
  bool _interactable = true;
  bool _pressed = false;
};
