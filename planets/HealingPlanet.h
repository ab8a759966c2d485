// HealingPlanet: landing opens the planet menu on the heal panel.
#pragma once

#include "planets/APlanet.h"

class HealingPlanet : public APlanet {
  COMPONENT(HealingPlanet)

 public:
  /// Opens the planet menu on the heal panel for this planet.
  void PlanetEffect() override;
};
