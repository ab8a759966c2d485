// A small loot world for the loot tests: three item kinds with their pickup templates in a
// temporary assets folder, the timer driver, a spawner and a looter, stepped at exact 1/60 s.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "runtime/core/Runtime.h"

class AItem;
class CurrencySO;
class ItemLooter;
class ItemSO;
class ItemSpawner;
class Player;
class Template;

class LootWorld {
 public:
  static constexpr double STEP = 1.0 / 60;

  LootWorld();
  ~LootWorld();

  /// Runs frames of exactly 1/60 s for `seconds`.
  void Run(double seconds);
  /// Runs `frames` frames.
  void Frames(int frames);

  /// A pickup of `kind` placed by hand at `position` (it arms after 0.25 s like any other).
  AItem* Place(ItemSO& kind, const Vec3& position);
  /// Adds a looter at `position` with the given radii (detect 8, collect 0.5 by default).
  ItemLooter* AddLooter(const Vec3& position, float detectRadius = 8, float collectRadius = 0.5f);
  /// Adds the player with a bare hull, so the looter can read its experience-gain stat.
  Player* AddPlayer();
  /// Live pickups in the scene.
  int CountPickups() const;

  Runtime& runtime() { return rt; }
  TempDir& folder() { return dir; }

  CurrencySO* xp = nullptr;      // "Xp"
  CurrencySO* points = nullptr;  // "UpgradePoint"
  ItemSO* gem = nullptr;         // a plain kind without an account
  ItemSpawner* spawner = nullptr;

 private:
  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
  std::unique_ptr<Template> _hull;
};
