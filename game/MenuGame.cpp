#include "game/MenuGame.h"

#include "player/Joystick.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(MenuGame, 0);

void MenuGame::Describe(Fields& f) {
  f("joystick", joystick);
  f("menuPlanet", menuPlanet);
}

void MenuGame::Display() {
  UIElement::Display();
}
