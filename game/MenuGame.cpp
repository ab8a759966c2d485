#include "game/MenuGame.h"

#include "player/Joystick.h"

REGISTER_COMPONENT(MenuGame, 0);

void MenuGame::Describe(Fields& f) {
  f("joystick", joystick);
}

void MenuGame::Display() {
  UIElement::Display();
}
