// StatsUpgrades: an upgrade that adds modifiers to the player's stats. Each entry (StatGived)
// names a stat, carries the Modifier added to it (weight and type authored, value rewritten at
// every tier) and a curve from tier progress (tier / tierMax) to that value, so tier t gives
// curveScale(t / tierMax). A Health entry also moves the hull's maximum health, and raises its
// health by what the maximum gained.
#pragma once

#include <memory>
#include <vector>

#include "combat/Entity.h"
#include "combat/Modifier.h"
#include "combat/StatType.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Fields.h"
#include "upgrades/AUpgrade.h"

/// One stat change of a stat upgrade.
struct StatGived {
  StatType stat = StatType::Damages;
  /// Added by address to the stat: rewriting its value changes the stat at once.
  Modifier modifier;
  /// Tier progress (above 0 to 1) to the modifier's value.
  Curve curveScale;
  /// Serialised: stat, modifier, curveScale (required).
  void Describe(Fields& f);
};

class StatsUpgrades : public AUpgrade {
  COMPONENT(StatsUpgrades)

 public:
  /// The stat changes, in order; authored.
  std::vector<StatGived> statsGived;

  /// Serialised: statsGived (required).
  void Describe(Fields& f) override;
  /// Values for tier 1, each modifier added to the hull's stat; Health moves the maximum.
  void FirstAddEffect() override;
  /// Tier + 1 (and its report), the values for the new tier, Health moves the maximum.
  void Upgrade() override;
  /// Takes the modifiers out of the stats they were added to; a Health entry brings the hull's
  /// maximum (and health, if above it) back down.
  void OnDestroy() override;

 private:
  void UpdateValues();
  static void UpdateMaxHealth(Entity& ship);

  // The stat map the modifiers went into: a new run's hull has a fresh map, and a shot still in
  // flight may keep the old one alive, which must not keep pointers to this upgrade's modifiers.
  std::weak_ptr<StatMap> _map;
};
