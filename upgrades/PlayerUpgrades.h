// PlayerUpgrades: what the player owns — one AUpgrade per upgrade, in order of first purchase,
// each on its own child object of the player. Buying an upgrade not owned yet makes its component
// at tier 1; buying it again raises that one's tier. Everything is dropped on the way home.
// Reached as the player's `upgrades`; also reports the owned upgrades in the run summary.
#pragma once

#include <vector>

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"

class AUpgrade;
class UpgradeSO;

class PlayerUpgrades : public VTBehaviour {
  COMPONENT(PlayerUpgrades)

 public:
  /// Adds the run summary's "upgrades": names with tiers, in order of purchase.
  void OnCreate() override;

  /// Buys `upgradeSO` once: makes its upgrade under the player (Init) when not owned, otherwise
  /// raises the owned one's tier, with no check against tierMax. Nothing for none.
  void AddUpgrades(const UpgradeSO* upgradeSO);
  /// The owned tier of `upgradeSO` (matched by Name); 0 when none or not owned.
  int GetTierUpgrade(const UpgradeSO* upgradeSO) const;
  /// Re-applies every owned upgrade, in order, to a hull that has just replaced the last one.
  void RefreshAll();
  /// Destroys every owned upgrade, last first (their removal steps run at the end of the frame),
  /// and empties the list.
  void RemoveAllUpgrades();

  /// The owned upgrades in order of first purchase (an upgrade destroyed otherwise reads as none).
  const std::vector<Ref<AUpgrade>>& upgrades() const { return _upgrades; }
  /// Raised after each purchase has been added or raised, with the upgrade bought.
  Action<const UpgradeSO*>& onUpgradeAdded() { return _onUpgradeAdded; }

 private:
  int CheckPlayerAlreadyHadIt(const UpgradeSO* upgradeSO) const;

  std::vector<Ref<AUpgrade>> _upgrades;
  Action<const UpgradeSO*> _onUpgradeAdded;
};
