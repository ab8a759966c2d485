/*
 * Sends pointer clicks and direct presses down one path: focus first, then onButtonClick, then the
 * button's onClick.
 */
#include "runtime/ui/Button.h"

#include "runtime/ui/EventSystem.h"

REGISTER_COMPONENT(Button, 0);

void Button::OnPointerClick(PointerEventData&) {
  Press();
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  if (EventSystem* es = EventSystem::current()) {
    es->SetFocusedButton(this);
    es->onButtonClick.Invoke(*this);
  }
  onClick.Invoke();
  return true;
}
