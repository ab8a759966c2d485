/*
 * Turns pointer presses and the interactable flag into a single tint on the target graphic; state
 * changes store their flag first and then repaint through RefreshTint.
 */
#include "runtime/ui/Selectable.h"

void Selectable::Describe(Fields& f) {
  f("interactable", _interactable);
  f("targetGraphic", targetGraphic);
  f("normalColor", normalColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
}

void Selectable::OnCreate() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  RefreshTint();
}

void Selectable::OnDisable() {
  _pressed = false;
  RefreshTint();
}

void Selectable::SetInteractable(bool interactable) {
  if (_interactable == interactable) return;
  _interactable = interactable;
  // A widget switched off while held drops the press, so switching it on again shows the normal
  // tint, not the pressed one.
  if (!interactable) _pressed = false;
  RefreshTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  _pressed = false;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  g->SetTint(!_interactable ? disabledColor : (_pressed ? pressedColor : normalColor));
}
