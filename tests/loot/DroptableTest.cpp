// Loot tables: guaranteed drops, the n + 1 count of random drops with both bounds included, and
// the weighted walk with its boundary rule.
#include <gtest/gtest.h>

#include <set>

#include "LootTestKit.h"
#include "loot/CurrencySO.h"
#include "loot/Droptable.h"
#include "runtime/core/Random.h"

namespace {

// Builds small loot tables and checks what Droptable yields from them. Of and Weighted turn the
// items of a LootWorld into table entries. Tests call Drop under fixed seeds to check counts,
// order and proportions, or call PickAt with a chosen draw to follow the weighted walk without any
// randomness.
Drop Of(ItemSO* item, IntRange amount = {0, 0}) {
  Drop d;
  d.item = item;
  d.amountRange = amount;
  return d;
}

WeightedDRop Weighted(ItemSO* item, float weight) {
  WeightedDRop w;
  w.drop = Of(item);
  w.weight = weight;
  return w;
}

class DroptableTest : public ::testing::Test {
 protected:
  LootWorld world;
};

TEST_F(DroptableTest, GuaranteedOnlyTableAlwaysYieldsItsDropsWhateverTheCount) {
  Droptable table;
  table.guarantedDrops = {Of(world.gem), Of(world.xp)};
  // The table has no random entries, so even a range that would ask for several random drops, or a
  // negative one, adds nothing.
  for (IntRange count : {IntRange{0, 0}, IntRange{3, 7}, IntRange{-2, -1}}) {
    table.amountRange = count;
    for (int seed = 0; seed < 20; ++seed) {
      Random::InitState(seed);
      std::vector<Drop> drops = table.Drop();
      ASSERT_EQ(drops.size(), 2u);
      EXPECT_EQ(drops[0].item, world.gem);
      EXPECT_EQ(drops[1].item, world.xp);
    }
  }
}

TEST_F(DroptableTest, RandomDropsCountNPlusOneWithBothBoundsIncluded) {
  struct Case {
    IntRange range;
    size_t low, high;
  };
  // A drawn n gives n + 1 random drops: 1..3 gives 2 to 4, and -1 gives none, leaving just the
  // guaranteed drop.
  for (Case c :
       {Case{{0, 0}, 1, 1}, Case{{2, 2}, 3, 3}, Case{{1, 3}, 2, 4}, Case{{-1, -1}, 0, 0}}) {
    Droptable table;
    table.guarantedDrops = {Of(world.gem)};
    table.dropable = {Weighted(world.xp, 1), Weighted(world.points, 1)};
    table.amountRange = c.range;
    std::set<size_t> seen;
    for (int seed = 0; seed < 200; ++seed) {
      Random::InitState(seed);
      std::vector<Drop> drops = table.Drop();
      ASSERT_GE(drops.size(), 1u);
      EXPECT_EQ(drops[0].item, world.gem) << "guaranteed drops come first";
      // The one guaranteed drop is taken off, so the set holds counts of random drops only.
      seen.insert(drops.size() - 1);
    }
    EXPECT_EQ(*seen.begin(), c.low) << c.range.x << ".." << c.range.y;
    EXPECT_EQ(*seen.rbegin(), c.high) << c.range.x << ".." << c.range.y;
    EXPECT_EQ(seen.size(), c.high - c.low + 1) << "every count in between comes up";
  }
}

TEST_F(DroptableTest, WeightedWalkGivesBoundariesToTheEarlierEntry) {
  Droptable table;
  // The weights add up to 4: the first entry covers draws from 0 to 1, the second has no width,
  // and the third covers what lies above 1 up to 4.
  table.dropable = {Weighted(world.gem, 1), Weighted(world.xp, 0), Weighted(world.points, 3)};
  EXPECT_EQ(table.PickAt(1).item, world.gem) << "a draw of exactly 1 is still the first entry";
  EXPECT_EQ(table.PickAt(4).item, world.points) << "a draw of 4 picks the third";
  EXPECT_EQ(table.PickAt(0).item, world.gem);
  EXPECT_EQ(table.PickAt(1.5f).item, world.points) << "weight 0 is skipped unless r is 0 at it";
  EXPECT_EQ(table.PickAt(4.5f).item, world.gem) << "walking past the end gives the first";
}

TEST_F(DroptableTest, DrawsFollowTheWeights) {
  Droptable table;
  table.dropable = {Weighted(world.gem, 1), Weighted(world.xp, 0), Weighted(world.points, 3)};
  // A drawn 99 gives 100 drops, and the fixed seed makes the result repeatable.
  table.amountRange = {99, 99};
  Random::InitState(3);
  std::vector<Drop> drops = table.Drop();
  ASSERT_EQ(drops.size(), 100u);
  int gems = 0, points = 0;
  for (const Drop& d : drops) {
    EXPECT_NE(d.item, world.xp) << "an entry of weight 0 after another is never drawn";
    gems += d.item == world.gem;
    points += d.item == world.points;
  }
  // Weight 1 out of 4 means 25 expected in 100 draws. The standard deviation is about 4.3, so a
  // margin of 12 is nearly three of them.
  EXPECT_NEAR(gems, 25, 12);
  EXPECT_EQ(gems + points, 100);
}

}  // namespace
