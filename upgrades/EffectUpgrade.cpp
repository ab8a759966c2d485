/*
 * Turns a tier number into an index into the effects list, for first purchases and later raises
 * alike, and adds that entry's effects to the ship.
 */
#include "upgrades/EffectUpgrade.h"

#include "player/Spaceship.h"

REGISTER_COMPONENT(EffectUpgrade, 0);

void EffectUpgrade::EUpgrade::Describe(Fields& f) {
  f("effects", effects);
}

void EffectUpgrade::Describe(Fields& f) {
  f.Required("effectsUpgrades", effectsUpgrades);
}

void EffectUpgrade::FirstAddEffect() {
  ApplyTier(1);
}

void EffectUpgrade::Upgrade() {
  AUpgrade::Upgrade();
  ApplyTier(tier());
}

void EffectUpgrade::ApplyTier(int tierReached) {
  Spaceship* ship = Ship();
  if (!ship || effectsUpgrades.empty()) return;
  // Clamped at both ends: with three entries, tier 1 gives 0 and tier 5 gives 2. The empty check
  // above keeps size() - 1 from wrapping.
  size_t entry =
      std::min(static_cast<size_t>(std::max(tierReached, 1) - 1), effectsUpgrades.size() - 1);
  for (const Template* effect : effectsUpgrades[entry].effects)
    if (effect) ship->AddEffect(ship, effect);
}
