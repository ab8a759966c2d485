// Experience and levels: thresholds truncated from the curve, one level per change of the
// account, points per level, the reset on every start of a run, and the accounts' events.
#include <gtest/gtest.h>

#include <vector>

#include "LootTestKit.h"
#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"

namespace {

class XPBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = world.runtime().scene().CreateGameObject("Game")->AddComponent<Game>();
    GameObject* go = world.runtime().scene().CreateGameObject("XP");
    // Inactive until it is fully set up, so that the first activation already sees the accounts,
    // the curve and the listener.
    go->SetActive(false);
    tracker = go->AddComponent<XPBehaviour>();
    tracker->xp = world.xp;
    tracker->upoint = world.points;
    tracker->upointPerLevel = 3;
    // Level 2 needs 10, level 3 needs 12.9 (12), then 20 each.
    tracker->xpCurve = XpCurve({{2, 10}, {3, 12.9f}, {4, 20}});
    // Added before activation, so an event raised during start-up would be recorded too; the first
    // test relies on this to show that there is none.
    tracker->levelHandle.AddListener([this](int l) { levels.push_back(l); });
    go->SetActive(true);
    world.Frames(1);
  }

  LootWorld world;
  Game* game = nullptr;
  XPBehaviour* tracker = nullptr;
  std::vector<int> levels;
};

TEST_F(XPBehaviourTest, StartsAtLevelOneWithAnEmptyAccount) {
  EXPECT_EQ(tracker->level(), 1);
  EXPECT_EQ(world.xp->amount(), 0);
  EXPECT_EQ(tracker->percent(), 0);
  EXPECT_EQ(tracker->xpToLevel(), 10);
  EXPECT_TRUE(levels.empty()) << "it reads 1 from the start: the first reset changes nothing";
}

TEST_F(XPBehaviourTest, ReachingTheThresholdGainsOneLevelAndPoints) {
  world.xp->Add(9);
  EXPECT_EQ(tracker->level(), 1);
  // The share is the account over the current threshold: 9 / 10.
  EXPECT_FLOAT_EQ(tracker->percent(), 0.9f);
  world.xp->Add(1);
  EXPECT_EQ(tracker->level(), 2);
  EXPECT_EQ(world.points->amount(), 3);
  EXPECT_EQ(world.xp->amount(), 0) << "the account starts again from 0";
  EXPECT_EQ(tracker->xpToLevel(), 12) << "12.9 is truncated";
  world.xp->Add(11);
  EXPECT_EQ(tracker->level(), 2);
  world.xp->Add(1);
  EXPECT_EQ(tracker->level(), 3);
  // The total counts every credit, 9 + 1 + 11 + 1 = 22, although the account was emptied at both
  // level-ups.
  EXPECT_EQ(tracker->xpCollected(), 22);
}

TEST_F(XPBehaviourTest, OneChangeRaisesTheLevelByOneAtMostAndDropsTheRest) {
  world.xp->Add(9);
  // The account would stand at 509, enough for many levels, but a single change is compared with
  // the threshold once.
  world.xp->Add(500);
  EXPECT_EQ(tracker->level(), 2);
  EXPECT_EQ(world.xp->amount(), 0) << "not 499: what lies beyond is discarded";
  EXPECT_EQ(world.points->amount(), 3);
  // A single event confirms that no levels were passed through on the way.
  EXPECT_EQ(levels, (std::vector<int>{2}));
}

TEST_F(XPBehaviourTest, ListenersHearTheNewLevelBeforeThePointsAndThreshold) {
  // The start values of -1 cannot occur in the checks, so a listener that is never called makes
  // the test fail.
  int pointsHeard = -1, thresholdHeard = -1;
  tracker->levelHandle.AddListener([&](int) {
    pointsHeard = world.points->amount();
    thresholdHeard = tracker->xpToLevel();
  });
  world.xp->Add(10);
  EXPECT_EQ(pointsHeard, 0);
  // The listener still sees the old threshold of 10; the 12 for level 3 is set only after the
  // event.
  EXPECT_EQ(thresholdHeard, 10);
}

TEST_F(XPBehaviourTest, EveryStartOfARunGoesBackToLevelOneAndKeepsThePoints) {
  game->SetState(Game::States::Playing);
  // The loop adds 10, 12, 20 and 20. The curve ends at level 4, and level 5 goes on using its last
  // value.
  for (int i = 0; i < 4; ++i) world.xp->Add(tracker->xpToLevel());
  ASSERT_EQ(tracker->level(), 5);
  // Leaves something in the account, so that the reset to 0 can be seen.
  world.xp->Add(4);
  // Forgets the events of the climb, so that only those raised by the state changes are compared.
  levels.clear();
  // Leaving Playing first makes the later call a real change of state and thus a new start.
  game->SetState(Game::States::Lose);
  EXPECT_EQ(tracker->level(), 5) << "other states change nothing";
  game->SetState(Game::States::Playing);
  EXPECT_EQ(levels, std::vector<int>{1}) << "the listeners hear 1";
  EXPECT_EQ(world.xp->amount(), 0);
  EXPECT_EQ(tracker->xpToLevel(), 10);
  // The four level-ups gave 4 × 3 = 12 points, and the reset keeps them.
  EXPECT_EQ(world.points->amount(), 12) << "this tracker leaves the points alone";
  EXPECT_EQ(tracker->xpCollected(), 0);
}

TEST(CurrencySO, ChangesRaiseOneEventAndTheSameValueNone) {
  LootWorld world;
  std::vector<int> heard;
  world.points->handle.AddListener([&](int a) { heard.push_back(a); });
  // From 0 this is a change and is heard; setting 5 again and adding 0 leave the value as it is
  // and stay silent.
  world.points->Add(5);
  world.points->SetAmount(5);
  world.points->SetAmount(7);
  world.points->Add(0);
  EXPECT_EQ(heard, (std::vector<int>{5, 7}));
  world.gem->Add(3);  // a plain kind keeps no account: nothing to see, nothing breaks
}

}  // namespace
