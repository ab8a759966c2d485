// The spawner and the pickups' lives: counts with the upper bound excluded, the scatter disc,
// slides that share one speed, the map as parent, arming after 0.25 s and the 30-second end.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "LootTestKit.h"
#include "game/Game.h"
#include "game/Map.h"
#include "loot/AItem.h"
#include "loot/CurrencySO.h"
#include "loot/ItemSpawner.h"
#include "runtime/core/Random.h"
#include "runtime/physics/Collider.h"

namespace {

// Builds one spawn entry; the amount is a half-open range from which DrawCount later draws.
Drop Of(ItemSO* item, IntRange amount) {
  Drop d;
  d.item = item;
  d.amountRange = amount;
  return d;
}

// The list keeps one order for a whole test, so that index i can pair each pickup with the start
// position noted for it.
std::vector<AItem*> Pickups(Runtime& rt) {
  std::vector<AItem*> all;
  rt.scene().FindObjectsOfType(all, true);
  return all;
}

class ItemSpawnerTest : public ::testing::Test {
 protected:
  LootWorld world;
};

TEST_F(ItemSpawnerTest, SpawnCountsExcludeTheUpperBound) {
  struct Case {
    IntRange range;
    int low, high;
  };
  // Each count is one more than a draw from the range with its upper bound left out: {2, 5} draws
  // 2 to 4 and gives 3 to 5. A range with equal ends still draws that value, so {1, 1} gives 2.
  for (Case c : {Case{{0, 1}, 1, 1}, Case{{1, 1}, 2, 2}, Case{{2, 5}, 3, 5}, Case{{1, 3}, 2, 3},
                 Case{{-1, 0}, 0, 0}}) {
    std::set<int> seen;
    // Two hundred seeds are plenty for a range of at most three values, so both ends and every
    // count between them should turn up.
    for (int seed = 0; seed < 200; ++seed) {
      Random::InitState(seed);
      seen.insert(ItemSpawner::DrawCount(Of(world.xp, c.range)));
    }
    EXPECT_EQ(*seen.begin(), c.low) << c.range.x << ".." << c.range.y;
    EXPECT_EQ(*seen.rbegin(), c.high) << c.range.x << ".." << c.range.y;
    // With the ends already matched, the size shows that no count between them is missing.
    EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
  }
  // The last entry draws -3, which makes a count of -2: a negative count has to spawn nothing.
  world.spawner->Spawn({Of(world.xp, {1, 1}), Of(world.gem, {0, 1}), Of(world.points, {-3, -2})},
                       Vec3(0));
  EXPECT_EQ(world.CountPickups(), 3) << "two, then one, then none";
}

TEST_F(ItemSpawnerTest, PickupsScatterOnTheDiscAndSlideOutwardAtOneSpeed) {
  const Vec3 drop{10, 0, -5};
  world.spawner->Spawn({Of(world.xp, {7, 7})}, drop);
  std::vector<AItem*> pickups = Pickups(world.runtime());
  // The range {7, 7} draws 7 and therefore gives 8 pickups.
  ASSERT_EQ(pickups.size(), 8u);
  std::vector<Vec3> start;
  for (AItem* p : pickups) {
    Vec3 at = p->transform().position();
    EXPECT_LE(glm::length(at - drop), world.spawner->spawnRadius + 1e-4f) << "on the disc";
    EXPECT_EQ(at.y, drop.y) << "in the play plane";
    start.push_back(at);
  }
  // Every slide runs at range.y / 1.5 s; the shortest (range.x = 2) lasts 0.75 s.
  world.Run(0.5);
  // With range.y = 4 this is 4 / 1.5 = 2.67 units per second, so after 0.5 s each pickup has moved
  // about 1.33 units and none has stopped yet.
  float speed = world.spawner->range.y / ItemSpawner::SLIDE_TIME;
  for (size_t i = 0; i < pickups.size(); ++i) {
    Vec3 moved = pickups[i]->transform().position() - start[i];
    EXPECT_NEAR(glm::length(moved), speed * 0.5f, 0.02f);
    Vec3 out = start[i] - drop;
    EXPECT_GT(glm::dot(moved, out), 0) << "away from the drop point";
  }
  // Two seconds have now passed in all, longer than the longest slide of 1.5 s, so the distances
  // are final and must lie between 2 and 4.
  world.Run(1.5);
  for (size_t i = 0; i < pickups.size(); ++i) {
    float slid = glm::length(pickups[i]->transform().position() - start[i]);
    EXPECT_GE(slid, world.spawner->range.x - 1e-3f);
    EXPECT_LE(slid, world.spawner->range.y + 1e-3f);
  }
}

TEST_F(ItemSpawnerTest, PickupsAreChildrenOfTheLiveMapAndGoWithIt) {
  Game* game = world.runtime().scene().CreateGameObject("Game")->AddComponent<Game>();
  Map* map = world.runtime().scene().CreateGameObject("Map")->AddComponent<Map>();
  // The map has to be set before the spawn, because the pickups get their parent as they are made.
  game->SetMap(map);
  world.spawner->Spawn({Of(world.gem, {2, 2})}, Vec3(0));
  std::vector<AItem*> pickups = Pickups(world.runtime());
  ASSERT_EQ(pickups.size(), 3u);
  for (AItem* p : pickups) EXPECT_EQ(p->transform().parent(), &map->transform());
  Destroy(&map->gameObject());
  world.Frames(1);
  EXPECT_EQ(world.CountPickups(), 0);
}

TEST_F(ItemSpawnerTest, APickupArmsAfterAQuarterSecondAndGoesAfterThirtySeconds) {
  AItem* item = world.Place(*world.gem, Vec3(0));
  // The Ref turns false once the pickup is destroyed, where the plain pointer would dangle.
  Ref<AItem> ref(item);
  EXPECT_FALSE(item->coll->enabled());
  // This is 14 frames; the fifteenth, run below, completes 0.25 s.
  world.Run(0.25 - LootWorld::STEP);
  EXPECT_FALSE(item->coll->enabled()) << "still off one frame before 0.25 s";
  world.Frames(1);
  EXPECT_TRUE(item->coll->enabled());
  // These 1,784 frames bring the total to 1,799, one short of 30 s. The two that follow reach
  // 1,801.
  world.Run(29.75 - LootWorld::STEP);
  EXPECT_TRUE(ref) << "alive just before 30 s";
  world.Frames(2);
  EXPECT_FALSE(ref);
}

}  // namespace
