// DictionnaryFunctionUpgrades: the table of behaviour functions that behaviour upgrades bind by
// name. Each is an operation prefix ("AddUpgrade" on the first purchase, "Upgrade" on each
// further one, "Remove" when the upgrade is dropped) followed by a key, and acts on the player
// and its current hull through the registry:
//   MoreShot  every turret +1 shot (first and further purchases); back to 1 shot on removal
//   Pierce    every turret fires the piercing shot (projectilesPlayer[1]); the normal one ([0])
//             again on removal; a further purchase changes nothing
//   Dash      the player's maxDash 1, then +1 per purchase; 0 on removal
//   Barrier   the hull's shield one level up per purchase; hidden on removal
#pragma once

#include <string_view>

class DictionnaryFunctionUpgrades {
 public:
  using Function = void (*)();

  /// The function named exactly `name` ("AddUpgradeMoreShot"), or nullptr.
  static Function Find(std::string_view name);
  /// The function named `prefix` followed by `key` ("AddUpgrade", "MoreShot"), or nullptr;
  /// the name is matched in its two pieces, so a purchase binding it builds no string.
  static Function Find(std::string_view prefix, std::string_view key);

  static void AddUpgradeMoreShot();
  static void UpgradeMoreShot();
  static void RemoveMoreShot();
  static void AddUpgradePierce();
  static void UpgradePierce();
  static void RemovePierce();
  static void AddUpgradeDash();
  static void UpgradeDash();
  static void RemoveDash();
  static void AddUpgradeBarrier();
  static void UpgradeBarrier();
  static void RemoveBarrier();
};
