/*
 * Loads an upgrade asset and rejects inconsistent ones in two stages. While the fields are read,
 * the template loader inspects the root object for an upgrade component and, for behaviour
 * upgrades, a usable key in its name. Once the asset is loaded, OnLoaded makes the check that
 * needs two fields together, the template and tierMax.
 */
#include "upgrades/UpgradeSO.h"

#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/BehaviourChangerUpgrade.h"
#include "upgrades/EffectUpgrade.h"

REGISTER_DATA_ASSET(UpgradeSO);

void FieldTraits<UpgradeTemplate>::Load(const Json& j, UpgradeTemplate& v, LoadContext& ctx) {
  // Cleared first, so an absent template leaves the field null; the new one is assigned only after
  // both checks.
  v.value = nullptr;
  const Template* t = nullptr;
  FieldTraits<const Template*>::Load(j, t, ctx);
  if (!t) return;
  const GameObject& root = t->root();
  if (!root.GetComponent<AUpgrade>())
    ctx.Fail(
        "a template whose root carries an upgrade component (StatsUpgrades, EffectUpgrade "
        "or BehaviourChangerUpgrade); " +
        t->path() + " has none");
  if (root.GetComponent<BehaviourChangerUpgrade>() &&
      BehaviourChangerUpgrade::KeyOf(root.name).empty())
    ctx.Fail(
        "a behaviour upgrade template named prefix-Key, such as \"Behaviour-MoreShot\" (the "
        "key binds its functions); " +
        t->path() + " is named \"" + root.name + "\"");
  v.value = t;
}

void UpgradeSO::Describe(Fields& f) {
  ItemSO::Describe(f);
  f("typeUpgrade", typeUpgrade);
  f("rarity", rarity);
  f.Required("upgradePrefab", upgradePrefab);
  f.Range("tierMax", tierMax, 1, 1000);
}

// This cannot be done while upgradePrefab is being read, since Describe lists tierMax after it.
void UpgradeSO::OnLoaded() {
  const EffectUpgrade* effects =
      upgradePrefab ? upgradePrefab->root().GetComponent<EffectUpgrade>() : nullptr;
  // Other kinds of upgrade pass untouched. For effect upgrades with tierMax 5, four entries throw,
  // while five or more are accepted.
  if (!effects || effects->effectsUpgrades.size() >= static_cast<size_t>(tierMax)) return;
  throw AssetError(Assets::FileOf(path).string() +
                   ": at /upgradePrefab: expected an effect upgrade with a tier entry for each of "
                   "the " +
                   std::to_string(tierMax) + " tiers (tierMax); " + upgradePrefab->path() +
                   " has " + std::to_string(effects->effectsUpgrades.size()) +
                   " in effectsUpgrades");
}

const char* ToString(UpgradeSO::UpgradeType type) {
  switch (type) {
    case UpgradeSO::UpgradeType::Damage:
      return "Damage";
    case UpgradeSO::UpgradeType::Health:
      return "Health";
    case UpgradeSO::UpgradeType::Utility:
      return "Utility";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}
