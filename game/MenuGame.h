// MenuGame: the in-game panel holding the HUD: the joystick, health and experience bars, the
// planet menu and the kill counter.
#pragma once

#include "game/HudViews.h"
#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Joystick;
class MenuPlanet;

class MenuGame : public UIElement {
  COMPONENT(MenuGame)

 public:
  Ref<Joystick> joystick;
  /// The panel that opens on a planet landing.
  Ref<MenuPlanet> menuPlanet;
  /// The player's health bar, bound to each new hull by the player controller.
  Ref<AHealthBar> healthbar;
  /// The kill counter, told of every kill by the damage resolver.
  Ref<ACounter> killCounter;
  // The experience bar joins with its own issue.

  void Describe(Fields& f) override;
  /// Shows the panel; the kill counter starts each run at 0; the planet menu's parts are made
  /// ready (once), so its first opening mid-run takes no heap.
  void Display() override;
};
