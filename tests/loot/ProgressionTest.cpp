// Progression end to end in a small world: pickups credit the accounts, the tracker's level
// reaches the player, which rescales its stats and exchanges the hull at the next hull's exact
// unlock level; the run summary reports the real tracker.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LootTestKit.h"
#include "combat/StatsManager.h"
#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Assets.h"
#include "runtime/core/RunSummary.h"

namespace {

class ProgressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The summary is static and outlives the world, so it is cleared before each test here and
    // after it in TearDown.
    RunSummary::Clear();
    // Each round writes a ship's settings and a hull template that refers to them. Hull A is open
    // from level 1, hull B from level 3.
    for (auto [name, unlock] : {std::pair{"A", 1}, {"B", 3}}) {
      world.folder().Write(std::string("Ships/") + name + ".json",
                           std::string(R"({ "type": "SpaceshipSO", "unlockLevel": )") +
                               std::to_string(unlock) + " }");
      world.folder().Write(std::string("Hulls/") + name + ".json",
                           std::string(R"({ "components": [ { "type": "Spaceship",
                               "settings": "@Ships/)") +
                               name + R"(" } ] })");
    }
    Scene& s = world.runtime().scene();
    game = s.CreateGameObject("Game")->AddComponent<Game>();
    GameObject* stats = s.CreateGameObject("Stats");
    stats->SetActive(false);
    StatsValues health;
    // The expected values below show the curve read at level - 1: level 2 gives 100 + 10 = 110 and
    // level 3 gives 120.
    health.scaleCurve = Curve::Linear(0, 100, 10, 200);  // +10 per level
    stats->AddComponent<StatsManager>()->playerStats.push_back(health);
    stats->SetActive(true);
    GameObject* p = s.CreateGameObject("Player");
    // The player and its tracker share this object and stay inactive until both are wired up and
    // the list of hulls is filled.
    p->SetActive(false);
    player = p->AddComponent<Player>();
    tracker = p->AddComponent<XPBehaviour>();
    tracker->xp = world.xp;
    tracker->upoint = world.points;
    tracker->upointPerLevel = 2;
    // Reaching level 2 takes 3 experience, and level 3 takes 4 more.
    tracker->xpCurve = XpCurve({{2, 3}, {3, 4}, {4, 5}});
    player->xpBehaviour = tracker;
    for (const char* name : {"A", "B"})
      player->spaceships.push_back(Assets::TryLoadTemplate(std::string("Hulls/") + name));
    p->SetActive(true);
    // One frame passes before the run starts, so the components are up when the state change
    // reaches them.
    world.Frames(1);
    game->SetState(Game::States::Playing);
  }
  void TearDown() override { RunSummary::Clear(); }

  LootWorld world;
  Game* game = nullptr;
  Player* player = nullptr;
  XPBehaviour* tracker = nullptr;
};

TEST_F(ProgressionTest, CollectedExperienceRaisesTheLevelAndExchangesTheHull) {
  world.AddLooter(Vec3(0));
  // At most 2.83 units from the looter, these lie well inside its detection radius of 8. Three
  // pickups are exactly the threshold for level 2.
  for (int i = 0; i < 3; ++i) world.Place(*world.xp, Vec3(2, 0, i));
  // The 0.8 s cover the 0.25 s before a pickup arms as well as its way to the looter.
  world.Run(0.8);
  EXPECT_EQ(tracker->level(), 2);
  EXPECT_EQ(player->level(), 2) << "the player hears the tracker";
  EXPECT_EQ(player->currentShip(), 0);
  EXPECT_FLOAT_EQ(player->spaceship()->maxHealth, 110) << "stats rescaled to level 2";
  // One level gained at 2 points per level.
  EXPECT_EQ(world.points->amount(), 2);

  // The account restarted at 0 with the level-up, so level 3 needs four fresh pickups.
  for (int i = 0; i < 4; ++i) world.Place(*world.xp, Vec3(-2, 0, i));
  world.Run(0.8);
  // Asserted, since the checks on the hull mean nothing unless level 3 was reached.
  ASSERT_EQ(tracker->level(), 3);
  EXPECT_EQ(player->currentShip(), 1) << "hull B unlocks at level 3";
  EXPECT_EQ(player->spaceship()->settings->name, "B");
  EXPECT_FLOAT_EQ(player->spaceship()->health(), 120) << "a full heal at the new maximum";
}

TEST_F(ProgressionTest, TheRunSummaryReportsTheTrackersLevelExperienceAndPoints) {
  // This meets the threshold of 3: the level becomes 2, the account returns to 0 and 2 points are
  // credited. The next 2 stay below the threshold of 4.
  world.xp->Add(3);
  world.xp->Add(2);
  world.points->Add(1);
  Json line = Json::parse(RunSummary::Line());
  EXPECT_EQ(line["level"], 2);
  EXPECT_EQ(line["xp"], 5) << "all experience collected, what the level-up used included";
  // Two points come from the level-up and one was added directly.
  EXPECT_EQ(line["upgradePoints"], 3);
}

}  // namespace
