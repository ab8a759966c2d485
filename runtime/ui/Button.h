// Button: raises onClick when a pointer goes down and comes up over it, or when the keyboard
// presses it (Enter on the focused button). A non-interactable button raises nothing.
#pragma once

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIEvent.h"

class Button : public Selectable, public IPointerClickHandler {
  COMPONENT(Button)

 public:
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData& data) override;
  /// Clicks it as a key would: raises onClick when interactable and active, and makes it the
  /// focused button. Returns whether it clicked.
  bool Press();
};
