/*
 * Opens the planet menu's heal panel when the game has a menu.
 */
#include "planets/HealingPlanet.h"

#include "game/Game.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(HealingPlanet, 0);

void HealingPlanet::PlanetEffect() {
  if (MenuPlanet* menu = MenuPlanet::Of(game())) menu->DisplayHealth(this);
}
