/*
 * Prepares the HUD for a new run: Game shows this panel on entering Playing, which zeroes the
 * counter and readies the planet menu.
 */
#include "game/MenuGame.h"

#include "player/Joystick.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(MenuGame, 0);

void MenuGame::Describe(Fields& f) {
  f("joystick", joystick);
  f("menuPlanet", menuPlanet);
  f("healthbar", healthbar);
  f("killCounter", killCounter);
}

void MenuGame::Display() {
  UIElement::Display();
  if (killCounter) killCounter->UpdateCounter(0);
  if (MenuPlanet* menu = menuPlanet.Get()) menu->MakePartsReady();
}
