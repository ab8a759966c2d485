// UpgradesManager: the upgrade catalogue and, for the run being played, the pool of upgrades still
// available. An upgrade planet's first visit asks it for an offer: up to three upgrades of the
// planet's family, forced upgrades first, the rest drawn by their rarity's weight. An upgrade
// raised to its tierMax leaves the pool for the rest of the run; every new run refills it.
//
// The weighted draw takes r from 0 to total - 1 and picks the first candidate after whose weight
// r has fallen to 0 or below, so with two or more candidates the first is drawn with chance
// (weight + 1) / total and the last with (weight - 1) / total.
#pragma once

#include <functional>
#include <vector>

#include "foundation/Singleton.h"
#include "runtime/core/Fields.h"
#include "upgrades/UpgradeSO.h"

class AUpgrade;
class RaritySO;

class UpgradesManager : public Singleton<UpgradesManager> {
  COMPONENT(UpgradesManager)

 public:
  /// The catalogue, in pool order; authored.
  std::vector<const UpgradeSO*> upgradesSO;
  /// Upgrades offered first whenever they are available in the asked family; authored.
  std::vector<const UpgradeSO*> forcedUpgrade;

  /// Draws an integer in [0, total) for the weighted phase of an offer.
  using Draw = std::function<int(int total)>;

  /// Serialised: upgradesSO, forcedUpgrade.
  void Describe(Fields& f) override;
  /// Registers the instance, checks every catalogue entry's rarity index against the resources
  /// manager's rarities (a bad one stops loading with the entry's file and /rarity) and listens
  /// to the game's state.
  void OnCreate() override;

  /// A new offer of at most `number` upgrades of `typeUpgrade` from the pool: forced upgrades
  /// first (in pool order), then `number` minus their count weighted draws. Never lists an
  /// upgrade twice; shorter when the family runs out. The pool itself is not changed.
  std::vector<const UpgradeSO*> GetRandomUpgrades(UpgradeSO::UpgradeType typeUpgrade, int number);
  /// The same with the weighted draws taken from `draw` (tests enumerate them).
  std::vector<const UpgradeSO*> GetRandomUpgrades(UpgradeSO::UpgradeType typeUpgrade, int number,
                                                  const Draw& draw);
  /// Called by an owned upgrade reaching its tierMax: removes the first pool entry of the same
  /// Name, if any. Offers already kept by planets are not changed.
  void UpgradeIsFullyUpgraded(AUpgrade* upgrade);
  /// The pool of the current run (empty until the first Playing).
  const std::vector<const UpgradeSO*>& possibleUpgrades() const { return _possibleUpgrades; }
  /// Refills the pool with the whole catalogue, in order (every entry into Playing does it).
  void RefillPool();

  /// The rarity of `upgrade` from the resources manager's list, or nullptr.
  static const RaritySO* RarityOf(const UpgradeSO* upgrade);
  /// The sum of the rarity weights of `upgrades`.
  static int CalculateWeight(const std::vector<const UpgradeSO*>& upgrades);
  /// Index of the candidate a draw of `r` picks: subtracting each candidate's weight from r in
  /// order, the first after which r is 0 or below; -1 when none is.
  static int ChooseCandidate(const std::vector<const UpgradeSO*>& candidates, int r);

 private:
  void OnGameStateChanged(int state);
  void CheckRarities() const;
  bool IsForced(const UpgradeSO* upgrade) const;

  std::vector<const UpgradeSO*> _possibleUpgrades;
  std::vector<const UpgradeSO*> _candidates;  // scratch of GetRandomUpgrades
};
