/*
 * Turns drops into pickup objects in the world. A loot table fills the reused buffer, then each
 * drop draws its own count. Each pickup appears at a random point around the drop and may get a
 * tween that carries it straight outward.
 */
#include "loot/ItemSpawner.h"

#include "game/Game.h"
#include "game/Map.h"
#include "loot/ItemSO.h"
#include "runtime/core/Random.h"
#include "runtime/core/Template.h"
#include "runtime/tween/Tweens.h"

REGISTER_COMPONENT(ItemSpawner, 0);

void ItemSpawner::Describe(Fields& f) {
  f.Range("spawnRadius", spawnRadius, 0, 10000);
  f("range", range);
}

int ItemSpawner::DrawCount(const Drop& drop) {
  // The upper bound is excluded here, unlike the table's count of random drops.
  int n = Random::Range(drop.amountRange.x, drop.amountRange.y);
  // Bounds 2 and 5 draw 2 to 4, hence 3 to 5 pickups.
  return n < 0 ? 0 : n + 1;
}

void ItemSpawner::Spawn(const std::vector<Drop>& drops, const Vec3& position) {
  for (const Drop& drop : drops) {
    // Drawn before the check below, so a drop without a prefab still uses up its random draw.
    int count = DrawCount(drop);
    if (!drop.item || !drop.item->prefab) continue;
    for (int i = 0; i < count; ++i) SpawnOne(*drop.item, position);
  }
}

void ItemSpawner::SpawnLoot(const Droptable& table, const Vec3& position) {
  table.Drop(_drops);
  Spawn(_drops, position);
}

void ItemSpawner::SpawnOne(const ItemSO& item, const Vec3& position) {
  const Template& prefab = *item.prefab.value;
  Vec2 c = Random::insideUnitCircle();
  Vec3 at{position.x + c.x * spawnRadius, position.y, position.z + c.y * spawnRadius};
  Game* g = game();
  Map* map = g ? g->map() : nullptr;
  GameObject* go = Instantiate(prefab, at, prefab.root().transform().rotation(),
                               map ? &map->transform() : nullptr);
  float d = Random::Range(range.x, range.y);
  Vec3 away = at - position;
  away.y = 0;
  float length = glm::length(away);
  // A pickup born on the drop point has no direction and stays put.
  if (length <= 0 || range.y <= 0 || d <= 0) return;
  // Duration grows with distance, which keeps the speed equal: with a range of 1 to 3, a slide of
  // 2 takes 2 / 3 * 1.5 = 1 s.
  Tweens::Move(go->transform(), away / length * d, d / range.y * SLIDE_TIME)
      .SetRelative()
      .SetEase(Ease::Linear);
}
