// MenuGame: the in-game panel holding the HUD: the joystick, health and experience bars, the
// planet menu and the kill counter.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Joystick;

class MenuGame : public UIElement {
  COMPONENT(MenuGame)

 public:
  Ref<Joystick> joystick;
  // The health bar, experience bar, planet menu and kill counter join with the HUD.

  void Describe(Fields& f) override;
  /// Shows the panel; the kill counter starts each run at 0.
  void Display() override;
};
