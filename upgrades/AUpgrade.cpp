/*
 * Counts the owned tier and tells the upgrades manager when it meets tierMax; until Init has
 * stored the settings, nothing is reported.
 */
#include "upgrades/AUpgrade.h"

#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

void AUpgrade::Init(const UpgradeSO* settings) {
  // Stored first, so that FirstAddEffect can already read settings().
  _settings = settings;
  FirstAddEffect();
  ReportIfFull();
}

void AUpgrade::Upgrade() {
  ++_tier;
  ReportIfFull();
}

void AUpgrade::ReportIfFull() {
  if (!_settings || _tier != _settings->tierMax) return;
  if (UpgradesManager* manager = UpgradesManager::Instance()) manager->UpgradeIsFullyUpgraded(this);
}

void AUpgrade::Remove() {
  Destroy(&gameObject());
}

Spaceship* AUpgrade::Ship() {
  Player* p = player();
  return p ? p->spaceship() : nullptr;
}
