/*
 * Opens the upgrade panel of the planet menu and recycles the planet's offer list at its end.
 */
#include "planets/UpgradePlanet.h"

#include "game/Game.h"
#include "runtime/core/Recycling.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(UpgradePlanet, 0);

void UpgradePlanet::Describe(Fields& f) {
  APlanet::Describe(f);
  f("planetStat", planetStat);
}

void UpgradePlanet::PlanetEffect() {
  if (MenuPlanet* menu = MenuPlanet::Of(game())) menu->DisplayStats(this);
}

// Gives up its own buffer first, then lets the base class finish.
void UpgradePlanet::OnDestroy() {
  VectorStore<const UpgradeSO*>::Put(upgrades);  // the next planet's offer takes it
  APlanet::OnDestroy();
}
