// The looter: sweeps every 0.15 s into 15 slots, pulls that accelerate onto a moving ship,
// the amount an "Xp" pickup is worth, and pickups whose life ends in flight.
#include <gtest/gtest.h>

#include <cmath>

#include "LootTestKit.h"
#include "combat/Modifier.h"
#include "loot/AItem.h"
#include "loot/CurrencySO.h"
#include "loot/ItemLooter.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/physics/Collider.h"

namespace {

// Runs a LootWorld frame by frame and checks how ItemLooter finds, pulls and collects pickups.
// Tests place pickups around a looter, advance time, and read the looter's list of running pulls
// or the amounts on the currency items. A pickup first has to arm, is then found by a sweep that
// puts it in the list, and leaves the list when it lands or its own life ends. Timing drives
// nearly everything here, so the run lengths are chosen around those moments.
class ItemLooterTest : public ::testing::Test {
 protected:
  /// Runs frames until the looter holds `count` pulls (at most a second); false if it never does.
  bool RunUntilPulling(ItemLooter& looter, size_t count) {
    for (int f = 0; f < 60; ++f) {
      if (looter.items().size() == count) return true;
      world.Frames(1);
    }
    // The loop looks before it steps, so the state after the last frame still has to be checked
    // here.
    return looter.items().size() == count;
  }
  LootWorld world;
};

TEST_F(ItemLooterTest, NothingIsDetectedBeforeAPickupIsArmed) {
  ItemLooter* looter = world.AddLooter(Vec3(0));
  world.Place(*world.points, Vec3(1, 0, 0));
  // Stops one step short of the 0.25 s at which a pickup is armed.
  world.Run(0.25 - LootWorld::STEP);
  EXPECT_TRUE(looter->items().empty()) << "inside the sphere, but not armed yet";
  EXPECT_EQ(world.points->amount(), 0);
  world.Run(0.2);
  EXPECT_EQ(world.points->amount(), 1) << "found by the next sweep and collected";
}

TEST_F(ItemLooterTest, PullDurationIsTwiceTheDistanceOverTheRadius) {
  world.Run(0.3);
  ItemLooter* looter = world.AddLooter(Vec3(0), 8, 0.01f);
  world.Place(*world.gem, Vec3(4, 0, 0));
  ASSERT_TRUE(RunUntilPulling(*looter, 1));
  // The pickup is 4 away and the radius is 8, so the pull takes 2 * 4 / 8 = 1 s.
  EXPECT_FLOAT_EQ(looter->items()[0].startTimer, 1) << "half the radius takes 1 s";
  EXPECT_EQ(looter->items()[0].startPos, Vec3(4, 0, 0));
  EXPECT_FALSE(looter->items()[0].item->coll->enabled()) << "no later sweep finds it again";
  // The pull may already have run for a few frames, so only the time left plus one step is added.
  float before = looter->items()[0].timer;
  world.Run(1.0 - before + LootWorld::STEP);
  EXPECT_TRUE(looter->items().empty()) << "on the ship once the pull time is over";
}

TEST_F(ItemLooterTest, APickupOnTheLooterLandsInTheFirstFrame) {
  world.AddLooter(Vec3(3, 0, 3), 8, 0.01f);
  AItem* item = world.Place(*world.points, Vec3(3, 0, 3));
  // The Ref turns false once the pickup is destroyed, which the raw pointer could not show.
  Ref<AItem> ref(item);
  world.Run(0.25);
  int frames = 0;
  while (world.points->amount() == 0 && frames < 20) world.Frames(1), ++frames;
  EXPECT_EQ(world.points->amount(), 1);
  EXPECT_LE(frames, 10) << "found by the first sweep after arming, collected in that frame";
  world.Frames(1);
  EXPECT_FALSE(ref) << "a collected pickup is destroyed";
}

TEST_F(ItemLooterTest, TwentyPickupsAreTakenOverTwoSweeps) {
  ItemLooter* looter = world.AddLooter(Vec3(0), 8, 0.001f);
  for (int i = 0; i < 20; ++i) {
    // Twenty steps of 0.314 go about once round the circle. At distance 6 a pull lasts 2 * 6 / 8 =
    // 1.5 s, so nothing lands while the sweeps are being counted.
    float a = i * 0.314f;
    world.Place(*world.gem, Vec3(std::cos(a) * 6, 0, std::sin(a) * 6));
  }
  world.Run(0.25);
  size_t first = 0;
  // Stops at the first frame with a pull, so the count is that of one sweep and marks when it
  // happened.
  for (int f = 0; f < 12 && first == 0; ++f) world.Frames(1), first = looter->items().size();
  EXPECT_EQ(first, 15u) << "the first sweep fills its 15 slots";
  // At 60 frames a second, 8 frames are about 0.133 s and the ninth reaches 0.15 s.
  world.Frames(8);
  EXPECT_EQ(looter->items().size(), 15u) << "no sweep before 0.15 s have passed";
  world.Frames(1);
  EXPECT_EQ(looter->items().size(), 20u) << "the next sweep takes the other 5";
}

TEST_F(ItemLooterTest, PullsAccelerateAndFollowTheShip) {
  ItemLooter* looter = world.AddLooter(Vec3(0), 8, 0.05f);
  AItem* item = world.Place(*world.xp, Vec3(0, 0, 6));
  ASSERT_TRUE(RunUntilPulling(*looter, 1));
  // Each frame covers a growing fraction of what is left: the first frames speed up.
  float last = 0, d = glm::length(item->transform().position());
  for (int f = 0; f < 5; ++f) {
    world.Frames(1);
    float next = glm::length(item->transform().position());
    // The difference is the distance covered in this frame, which must exceed that of the frame
    // before.
    EXPECT_GT(d - next, last) << "frame " << f;
    last = d - next, d = next;
  }
  // The ship jumps away in the middle of a pull. The 1.5 s run below is the full pull time from
  // distance 6, so the pickup must land at the new place.
  looter->transform().SetPosition(Vec3(20, 0, 0));
  world.Run(1.5);
  EXPECT_EQ(world.xp->amount(), 1) << "it follows the ship to where it went";
}

TEST_F(ItemLooterTest, XpIsWorthTheRoundedGainStatOtherKindsOne) {
  Player* player = world.AddPlayer();
  Modifier gain;
  gain.type = Modifier::Type::Mul;
  world.AddLooter(Vec3(0));
  struct Case {
    double stat;
    int xp;
  };
  // Halves go to the even neighbour: 2.5 and 1.5 both give 2, where rounding up would turn 2.5
  // into 3.
  for (Case c : {Case{2.5, 2}, Case{1.5, 2}, Case{3.49, 3}, Case{1, 1}}) {
    auto& stats = *player->spaceship()->statModifiers;
    // A fresh modifier replaces the one from the previous case, whose gain would otherwise still
    // multiply the new one.
    stats[StatType::XPwon] = StatModifier();
    gain.value = c.stat;
    stats[StatType::XPwon].Add(gain);
    EXPECT_EQ(ItemLooter::XpAmount(), c.xp) << c.stat;
    // Amounts carry over from case to case, so only the differences are compared.
    int xpBefore = world.xp->amount(), pointsBefore = world.points->amount();
    world.Place(*world.xp, Vec3(1, 0, 0));
    world.Place(*world.points, Vec3(-1, 0, 0));
    world.Place(*world.gem, Vec3(0, 0, 1));
    world.Run(0.6);
    EXPECT_EQ(world.xp->amount() - xpBefore, c.xp) << c.stat;
    EXPECT_EQ(world.points->amount() - pointsBefore, 1) << "whatever the stat";
  }
  EXPECT_EQ(world.CountPickups(), 0) << "the plain kind is simply consumed";
}

TEST_F(ItemLooterTest, APickupWhoseLifeEndsInFlightLeavesWithoutEffect) {
  // The looter starts far out of reach, so the pickup uses up most of its life without being
  // found.
  ItemLooter* looter = world.AddLooter(Vec3(100, 0, 0), 8, 0.01f);
  Ref<AItem> item(world.Place(*world.points, Vec3(0)));
  world.Run(28.5);
  // Found at the edge of the sphere, its pull lasts about 2 s: longer than it has left.
  looter->transform().SetPosition(Vec3(7.9f, 0, 0));
  world.Run(0.3);
  ASSERT_EQ(looter->items().size(), 1u);
  EXPECT_GT(looter->items()[0].startTimer, 1.9f);
  // The ship flies on, so the pickup trails it until its pull time is over.
  for (int f = 0; f < 80; ++f) {
    looter->transform().Translate(Vec3(0.2f, 0, 0));
    world.Frames(1);
  }
  EXPECT_FALSE(item) << "gone at 30 s";
  EXPECT_TRUE(looter->items().empty()) << "and out of the list";
  EXPECT_EQ(world.points->amount(), 0) << "without being collected";
}

}  // namespace
