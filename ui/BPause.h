// BPause: the HUD's pause button (top centre): a tap pauses the run, as Escape and the gamepad's
// Start do.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;

class BPause : public UIElement {
  COMPONENT(BPause)

 public:
  Ref<Button> button;

  /// Serialised: button.
  void Describe(Fields& f) override;
  /// Listens to the button.
  void OnCreate() override;

 private:
  void OnClick();
};
