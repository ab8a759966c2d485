// UpgradeSO: one upgrade of the catalogue — its family, rarity, highest tier and the template of
// the upgrade component made when it is first bought. It is an ItemSO for its Name (its identity
// and displayed name: two assets with the same Name count as one upgrade) and its sprite (the
// card's icon).
//
// Loading checks what the shop and the owner rely on: the template's root carries an AUpgrade;
// a behaviour upgrade's template is named "prefix-Key" (the key binds its functions); an effect
// upgrade holds at least one tier entry per tier up to tierMax.
#pragma once

#include "loot/ItemSO.h"
#include "runtime/core/Fields.h"

class Template;

/// An upgrade template that loading has checked: its root carries an AUpgrade and, for a
/// behaviour upgrade, its name holds a "-" followed by a key.
struct UpgradeTemplate {
  const Template* value = nullptr;
  const Template* operator->() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

template <>
struct FieldTraits<UpgradeTemplate> : ValueFieldTraits<UpgradeTemplate> {
  static void Load(const Json& j, UpgradeTemplate& v, LoadContext& ctx);
};

class UpgradeSO : public ItemSO {
  DATA_ASSET(UpgradeSO)

 public:
  /// The families; an upgrade planet offers one.
  enum class UpgradeType { Damage = 0, Health = 1, Utility = 2 };

  /// The family.
  UpgradeType typeUpgrade = UpgradeType::Damage;
  /// Index into the resources manager's rarities.
  int rarity = 0;
  /// The upgrade component's template, instantiated under the player on the first purchase.
  UpgradeTemplate upgradePrefab;
  /// The highest tier: reaching it takes the upgrade out of the run's pool.
  int tierMax = 5;

  /// Serialised: the ItemSO fields, then typeUpgrade, rarity, upgradePrefab (required), tierMax.
  void Describe(Fields& f) override;
  /// An effect upgrade must hold a tier entry for every tier up to tierMax.
  void OnLoaded() override;
};

ENUM_NAMES(UpgradeSO::UpgradeType, {"Damage", 0}, {"Health", 1}, {"Utility", 2});

/// The family's name as written in assets ("Damage").
const char* ToString(UpgradeSO::UpgradeType type);
