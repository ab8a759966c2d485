// UpgradePlanet: landing opens the planet menu on the upgrade panel, which offers upgrades of
// this planet's family.
#pragma once

#include <vector>

#include "planets/APlanet.h"
#include "upgrades/UpgradeSO.h"

class UpgradePlanet : public APlanet {
  COMPONENT(UpgradePlanet)

 public:
  /// The family of upgrades offered here; authored on the template.
  UpgradeSO::UpgradeType planetStat = UpgradeSO::UpgradeType::Damage;
  /// The offers drawn the first time the upgrade panel opens here, kept for later visits.
  std::vector<const UpgradeSO*> upgrades;

  void Describe(Fields& f) override;
  /// Opens the planet menu on the upgrade panel for this planet.
  void PlanetEffect() override;
  /// Hands the offer's buffer back for the next planet's offer.
  void OnDestroy() override;
};
