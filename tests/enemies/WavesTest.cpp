// The wave scheduler: waves on a fixed clock, repeats past the authored list, the once-a-second
// trickle on the spawn ring, resets at home, ActivateWaves, and the load-time check of the kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "CombatScene.h"
#include "combat/StatsManager.h"
#include "enemies/EnnemiesManager.h"
#include "enemies/WavesManager.h"
#include "game/Game.h"
#include "runtime/core/Random.h"
#include "runtime/core/Template.h"

namespace {

// Plays the wave scheduler against its 30 s clock and checks which wave is current, how many
// enemies have come and how many still wait. MakeManagers loads the registry, the stat tables and
// the scheduler from one template, with the wave list passed in as JSON; entering Playing then
// starts the first wave, and returning to HOME resets the schedule. A wave's stacks join a pool
// that is drained by timed spawns, so alive and pending enemies together account for what the
// waves listed.
constexpr int PLAYING = static_cast<int>(Game::States::Playing);
constexpr int HOME = static_cast<int>(Game::States::Home);

class WavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.MakePlayer(100);
    // A fixed seed makes the random draws repeat from run to run.
    Random::InitState(3);
  }
  /// The registry, the stat tables and the scheduler, with `waves` as the wave list JSON.
  void MakeManagers(const std::string& waves, bool activate = true) {
    // Speed 0 keeps enemies where they were spawned, so their distance can be measured long
    // afterwards.
    kit.WriteAsset("Enemies/A", R"({ "name": "A", "components": [
        { "type": "BaseEnemy", "ship": "Hull", "rb": ".", "typeEnemy": "A", "speed": 0 },
        { "type": "Rigidbody" } ],
        "children": [ { "name": "Hull", "components": [ { "type": "Spaceship", "maxHealth": 1 } ] } ] })");
    // The three managers are loaded together, so the check that each listed kind has a template
    // and stats runs as it would for a real scene. The health curve is flat at 10, so the wave
    // number does not change an enemy's stats. Of radiusTorus, 2 is the scatter and 30 the ring's
    // radius.
    const Template& t =
        kit.MakeTemplate(R"({ "name": "Managers", "children": [
        { "name": "Stats", "components": [ { "type": "StatsManager", "ennemisStats": [
            { "typeEnemy": "A", "stats": [ { "type": "Health", "modifier": {},
              "scaleCurve": [[0, 10], [100, 10]] } ] } ] } ] },
        { "name": "Enemies", "components": [ { "type": "EnnemiesManager",
            "ennemiesShips": ["@Enemies/A"] } ] },
        { "name": "Waves", "components": [ { "type": "WavesManager", "ActivateWaves": )" +
                             std::string(activate ? "true" : "false") +
                             R"(, "radiusTorus": [2, 30], "wavesEvents": )" + waves + " } ] } ] }",
                         "Managers");
    t.InstantiateAsScene(kit.scene());
    kit.Frame();
    waves_ = WavesManager::Instance();
  }
  // Counts the enemies in the scene itself, independently of the registry's own list.
  int Alive() {
    std::vector<AEnemy*> all;
    kit.scene().FindObjectsOfType(all);
    return static_cast<int>(all.size());
  }

  CombatScene kit;
  WavesManager* waves_ = nullptr;
};

// The counts differ so that waves can be told apart by ratioEnemyTimer, which is the count over 30
// s: 3 / 30 = 0.1 and 45 / 30 = 1.5.
const char* const THREE_WAVES = R"([ { "ennemies": [ { "typeEnemy": "A", "count": 3 } ] },
                                     { "ennemies": [ { "typeEnemy": "A", "count": 45 } ] },
                                     { "ennemies": [ { "typeEnemy": "A", "count": 20 } ] } ])";

TEST_F(WavesTest, WavesBeginEveryThirtySecondsAndRepeatPastTheList) {
  MakeManagers(THREE_WAVES);
  EXPECT_EQ(waves_->currentWave, 0);
  kit.SetState(PLAYING);
  EXPECT_EQ(waves_->currentWave, 1) << "the first wave begins with play";
  EXPECT_FLOAT_EQ(waves_->ratioEnemyTimer(), 0.1f);
  // Stops just short of the 30 s mark, and the next 0.2 s crosses it. The later runs of 30 s then
  // reach 60.1 and 90.1 s, each just past a wave's start.
  kit.Run(29.9);
  EXPECT_EQ(waves_->currentWave, 1);
  kit.Run(0.2);
  EXPECT_EQ(waves_->currentWave, 2);
  EXPECT_FLOAT_EQ(waves_->ratioEnemyTimer(), 1.5f);
  kit.Run(30);
  EXPECT_EQ(waves_->currentWave, 3);
  EXPECT_EQ(waves_->wavesEvents.size(), 3u);
  kit.Run(30);
  EXPECT_EQ(waves_->currentWave, 4);
  // Going past the authored list adds an entry to it, so wavesEvents grows from 3 to 4 with wave
  // 4.
  ASSERT_EQ(waves_->wavesEvents.size(), 4u);
  const auto& copy = waves_->wavesEvents[3].ennemies;
  bool isCopy = false;
  // Which of the three waves is repeated is left open, so a match with any one of them passes.
  for (int i = 0; i < 3; ++i) isCopy |= copy == waves_->wavesEvents[i].ennemies;
  EXPECT_TRUE(isCopy) << "wave 4 shares the stacks of one of the three";
}

// Checks the pool on both sides of the second wave. At 29.5 s the first wave's 3 enemies are split
// between the scene and pending; one second later the 45 of wave 2 have been added to what was
// left, not put in its place.
TEST_F(WavesTest, AWaveTricklesInOnTheRingAndEarlierEnemiesStayPending) {
  MakeManagers(THREE_WAVES);
  kit.SetState(PLAYING);
  kit.Run(29.5);
  const int spawned = Alive();
  EXPECT_GE(spawned, 1);
  EXPECT_LE(spawned, 3);
  for (AEnemy* e : [&] {
         std::vector<AEnemy*> all;
         kit.scene().FindObjectsOfType(all);
         return all;
       }()) {
    float d = glm::length(e->transform().position());
    EXPECT_GT(d, 30 - 2 - 0.01f);  // ring 30, scatter 2 (these enemies do not fly)
    EXPECT_LT(d, 30 + 2 + 0.01f);
  }
  int pendingBefore = 0;
  for (const EnemyStack& s : waves_->pending()) pendingBefore += s.count;
  EXPECT_EQ(pendingBefore, 3 - spawned);
  kit.Run(1);
  int pending = 0;
  for (const EnemyStack& s : waves_->pending()) pending += s.count;
  // One spawn tick fits into this second. With 2 spawned earlier, 1 was pending, and at least 1 +
  // 45 - 2 = 44 must remain.
  EXPECT_GE(pending, pendingBefore + 45 - 2) << "wave 2 joins the pool, at most 2 spawn a tick";
}

TEST_F(WavesTest, ReturningHomeResetsTheScheduleButKeepsTheList) {
  MakeManagers(THREE_WAVES);
  kit.SetState(PLAYING);
  // Past the 90 s mark, so a repeated wave has already been added to the list.
  kit.Run(95);
  ASSERT_EQ(waves_->wavesEvents.size(), 4u);
  kit.SetState(HOME);
  EXPECT_EQ(waves_->currentWave, 0);
  EXPECT_TRUE(waves_->pending().empty());
  EXPECT_FALSE(waves_->timerStarted());
  kit.SetState(PLAYING);
  EXPECT_EQ(waves_->currentWave, 1);
  // The repeated wave outlives the reset: the next game starts at wave 1 but with four entries in
  // its list.
  EXPECT_EQ(waves_->wavesEvents.size(), 4u);
}

TEST_F(WavesTest, InactiveWavesStartOnlyWhenAsked) {
  MakeManagers(THREE_WAVES, false);
  kit.SetState(PLAYING);
  kit.Run(5);
  EXPECT_EQ(waves_->currentWave, 0);
  EXPECT_EQ(Alive(), 0);
  // Begins wave 1 within the call itself, with no frame in between.
  waves_->StartTimerGlobal();
  EXPECT_EQ(waves_->currentWave, 1);
}

// The state is still Home, so no wave has put anything into the pool. A request for a replacement
// draws from that pool and not from the authored list, so it yields nothing.
TEST_F(WavesTest, AStrayWithNothingPendingIsNotReplaced) {
  MakeManagers(R"([ { "ennemies": [ { "typeEnemy": "A", "count": 1 } ] } ])");
  waves_->NeedSpawnEnemy();
  kit.Frame();
  EXPECT_EQ(Alive(), 0);
}

// Makes the expected draws first, then seeds again and lets the sampler repeat them. Each draw
// advances the generator, so taking the disc point before the angle would change both results.
TEST_F(WavesTest, TheRingSamplerDrawsTheAngleThenAPointInTheDisc) {
  Random::InitState(9);
  const float angle = Random::value() * 6.28f;
  const Vec2 d = Random::insideUnitCircle();
  Random::InitState(9);
  Vec3 p = WavesManager::GetRandomPositionInTorus(Vec3(1, 2, 3), 10, 4);
  // Sine goes to x and cosine to z, so angle 0 points along +z. The disc's y is laid onto z, and
  // the height of the centre is kept.
  EXPECT_FLOAT_EQ(p.x, 1 + std::sin(angle) * 10 + d.x * 4);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3 + std::cos(angle) * 10 + d.y * 4);
}

TEST_F(WavesTest, AWaveListingAKindWithoutTemplateOrStatsStopsLoading) {
  try {
    // The first wave and the first stack of the second are valid, so the error has to point at the
    // exact spot: indices count from 0, which makes the second stack of the second wave
    // /wavesEvents/1/ennemies/1.
    MakeManagers(R"([ { "ennemies": [ { "typeEnemy": "A", "count": 1 } ] },
                      { "ennemies": [ { "typeEnemy": "A", "count": 1 }, { "typeEnemy": "C", "count": 1 } ] } ])");
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("/wavesEvents/1/ennemies/1/typeEnemy"), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("template"), std::string::npos) << e.what();
  }
}

}  // namespace
