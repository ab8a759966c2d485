// ItemSpawner: the one place pickups are made. It scatters each drop's pickups over a disc
// around the drop point and slides each one outward, all at the same speed, as a child of the
// live map so a new map takes every pickup with it.
#pragma once

#include <vector>

#include "foundation/Singleton.h"
#include "loot/Droptable.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class ItemSpawner : public Singleton<ItemSpawner> {
  COMPONENT(ItemSpawner)

 public:
  /// The longest slide (range.y) takes this many seconds; shorter ones proportionally less.
  static constexpr float SLIDE_TIME = 1.5f;

  /// Radius of the disc around the drop point the pickups appear in, world units.
  float spawnRadius = 1;
  /// Shortest (x) and longest (y) outward slide of a pickup, world units.
  Vec2 range{1, 3};

  void Describe(Fields& f) override;

  /// Creates the pickups of `drops`, in order, around the world point `position`.
  void Spawn(const std::vector<Drop>& drops, const Vec3& position);
  /// Spawn with the drops `table` yields for one kill (drawn into a buffer kept for reuse).
  void SpawnLoot(const Droptable& table, const Vec3& position);
  /// How many pickups `drop` makes this time: n + 1 with n drawn from x to y - 1 (x when both
  /// bounds are equal); 0 when n is negative.
  static int DrawCount(const Drop& drop);

 private:
  void SpawnOne(const ItemSO& item, const Vec3& position);

  std::vector<Drop> _drops;
};
