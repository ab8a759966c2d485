// A small upgrade world on a fight scene: a resources manager with rarities of chosen weights and
// the two player shots, an upgrade manager, and a player with its owned upgrades whose hull has
// two turrets, a detector and a three-look shield. Catalogue entries are written as asset files
// of the scene's own assets folder, so they load (and are checked) like the game's.
#pragma once

#include <string>
#include <vector>

#include "CombatScene.h"
#include "upgrades/UpgradeSO.h"

class PlayerUpgrades;
class ResourcesManager;
class Spaceship;
class Template;
class UpgradesManager;

class UpgradeWorld {
 public:
  /// Rarity `i` of the resources manager has weight `weights[i]` and costs 1 + i.
  explicit UpgradeWorld(std::vector<int> weights = {10, 10, 10});

  /// Writes a stat upgrade template ("Prefabs/Up/<file>") adding `stat` with a `type`
  /// modifier following the curve `keys` (JSON list of [progress, value]).
  void WriteStatTemplate(const std::string& file, const std::string& stat, const std::string& type,
                         const std::string& keys);
  /// Writes a behaviour upgrade template named `name` ("Behaviour-MoreShot").
  void WriteBehaviourTemplate(const std::string& name);
  /// Writes an upgrade asset "Upgrades/<file>" and returns it loaded.
  const UpgradeSO* WriteUpgrade(const std::string& file, const std::string& name,
                                const std::string& family, int rarity, int tierMax,
                                const std::string& prefab);
  /// A Damage upgrade with a do-nothing stat template, of `rarity`.
  const UpgradeSO* Plain(const std::string& name, int rarity = 0, int tierMax = 5,
                         const std::string& family = "Damage");
  /// The behaviour upgrade bound by `key`, tierMax 5.
  const UpgradeSO* Behaviour(const std::string& key);

  /// Puts `upgrades` in the catalogue and starts a run (the pool fills on Playing).
  void StartRun(const std::vector<const UpgradeSO*>& upgrades);
  /// Buys `upgrade` `times` times.
  void Buy(const UpgradeSO* upgrade, int times = 1);
  /// Exchanges the player's hull for a fresh copy of the test hull.
  void ExchangeHull();

  Spaceship& ship();
  /// bulletNb of each turret of the current hull.
  std::vector<int> Shots();
  /// Index in the player's shot list of each turret's projectile (-1: another one).
  std::vector<int> ShotKinds();
  /// Index of the shield look shown on the current hull, or -1.
  int ShieldLook();

  CombatScene scene;
  ResourcesManager* resources = nullptr;
  UpgradesManager* manager = nullptr;
  PlayerUpgrades* owned = nullptr;
  const Template* hull = nullptr;
};
