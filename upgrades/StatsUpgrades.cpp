/*
 * Feeds tier progress through each entry's curve into a modifier that sits in the ship's stat map.
 * The first purchase computes the values and then adds the modifiers; later tiers only rewrite the
 * values in place. Maximum health is a separate field on the ship, so it is recomputed from the
 * map after every change to a Health entry, including removal.
 */
#include "upgrades/StatsUpgrades.h"

#include "player/Spaceship.h"
#include "upgrades/UpgradeSO.h"

REGISTER_COMPONENT(StatsUpgrades, 0);

void StatGived::Describe(Fields& f) {
  f("stat", stat);
  f("modifier", modifier);
  f.Required("curveScale", curveScale);
}

void StatsUpgrades::Describe(Fields& f) {
  f.Required("statsGived", statsGived);
}

void StatsUpgrades::UpdateValues() {
  const int tierMax = settings() ? settings()->tierMax : 1;
  // Tier 2 of 5 evaluates the curve at 0.4. The cast to float avoids integer division, which would
  // give 0.
  const float progress = static_cast<float>(tier()) / static_cast<float>(tierMax);
  for (StatGived& s : statsGived)
    s.modifier.value = static_cast<double>(s.curveScale.Evaluate(progress));
}

void StatsUpgrades::UpdateMaxHealth(Entity& ship) {
  if (!ship.statModifiers) return;
  const float before = ship.maxHealth;
  // Applied to a base of 0, so the maximum comes wholly from the modifiers. If it goes from 100 to
  // 120, health of 70 becomes 90.
  ship.maxHealth = static_cast<float>((*ship.statModifiers)[StatType::Health].Apply(0));
  // Health rises by what the maximum gained; a lower maximum leaves health as it was.
  if (ship.maxHealth > before) ship.SetHealth(ship.health() + (ship.maxHealth - before));
}

void StatsUpgrades::FirstAddEffect() {
  UpdateValues();
  Spaceship* ship = Ship();
  if (!ship || !ship->statModifiers) return;
  _map = ship->statModifiers;
  for (StatGived& s : statsGived) {
    (*ship->statModifiers)[s.stat].Add(s.modifier);
    if (s.stat == StatType::Health) UpdateMaxHealth(*ship);
  }
}

void StatsUpgrades::Upgrade() {
  // The base call comes first because UpdateValues reads tier(), which must already be the new
  // one.
  AUpgrade::Upgrade();
  UpdateValues();
  Spaceship* ship = Ship();
  if (!ship) return;
  for (const StatGived& s : statsGived)
    if (s.stat == StatType::Health) UpdateMaxHealth(*ship);
}

void StatsUpgrades::OnDestroy() {
  if (std::shared_ptr<StatMap> map = _map.lock()) {
    bool health = false;
    for (StatGived& s : statsGived) {
      (*map)[s.stat].Remove(s.modifier);
      health = health || s.stat == StatType::Health;
    }
    // The maximum follows the stats at once, so a dropped health upgrade leaves no extra hull.
    Spaceship* ship = Ship();
    // Only a ship still using this very map is adjusted; a replacement hull with its own map keeps
    // its maximum.
    if (health && ship && ship->statModifiers == map) {
      ship->maxHealth = static_cast<float>((*map)[StatType::Health].Apply(0));
      if (ship->health() > ship->maxHealth) ship->SetHealth(ship->maxHealth);
    }
  }
  _map.reset();
  AUpgrade::OnDestroy();
}
