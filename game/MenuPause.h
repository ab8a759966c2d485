// MenuPause: the pause panel over a run being played, with Resume, Settings and Quit to home.
// The game controller opens and closes it (Escape, the gamepad's Start, a lost window focus);
// its buttons call back into the controller, and Settings opens the kit's settings panel above.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;

class MenuPause : public UIElement {
  COMPONENT(MenuPause)

 public:
  Ref<Button> bResume;
  Ref<Button> bSettings;
  Ref<Button> bQuit;

  /// Serialised: bResume, bSettings, bQuit (all required).
  void Describe(Fields& f) override;
  /// Wires the three buttons; the panel starts hidden.
  void OnCreate() override;
  /// Shows the panel with Resume as the button Enter presses.
  void Display() override;

 private:
  void OnResume();
  void OnSettings();
  void OnQuit();
};
