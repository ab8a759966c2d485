// Enemy controllers and their registry: the raw yaw blend, thrust and parking, knockback,
// straying out of range, death reports, removal at home, and spawning by kind with stats.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/StatsManager.h"
#include "enemies/AEnemy.h"
#include "enemies/EnnemiesManager.h"
#include "enemies/WavesManager.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Rigidbody.h"

namespace {

// Drives enemies through a combat scene with a player at the origin and checks how they turn,
// move, get removed and get spawned. SetUp fills a stats table and a registry of templates; Place
// then spawns an enemy of kind A through the registry, poses it and runs one frame. Turning goes
// on in any state these tests use, while cruising and removal by distance need Playing, so tests
// about movement set that state first. Destruction shows at the next frame, which is why a Ref is
// checked after one has run.
constexpr int PLAYING = static_cast<int>(Game::States::Playing);

class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.MakePlayer(100);
    Scene& s = kit.scene();
    GameObject* stats = s.CreateGameObject("Stats");
    // Both managers are filled while their objects are inactive and switched on afterwards, so
    // they start up with complete tables.
    stats->SetActive(false);
    statsManager = stats->AddComponent<StatsManager>();
    BaseStatsEntities b;
    b.typeEnemy = TypeEnemy::B;
    StatsValues health;
    health.scaleCurve = Curve::Linear(0, 10, 100, 1010);  // 10 + 10 per wave
    b.stats.push_back(health);
    statsManager->ennemisStats.push_back(b);
    stats->SetActive(true);
    GameObject* r = s.CreateGameObject("Enemies");
    r->SetActive(false);
    registry = r->AddComponent<EnnemiesManager>();
    // Two templates share kind B under different names, so a test can tell which one was picked,
    // and kind D has none, which gives the failing case. The registry holds pointers to templates
    // made by kit.
    registry->ennemiesShips = {&Kind("A", 4), &Kind("B", 4, "First"), &Kind("B", 4, "Second")};
    r->SetActive(true);
    kit.Frame();
  }
  // The controller and its rigidbody sit on the root, the Spaceship and its collider on the child
  // Hull. An enemy's health is therefore reached through ship and its motion through rb.
  const Template& Kind(const char* kind, float speed, const char* name = "Enemy") {
    return kit.MakeTemplate(std::string(R"({ "name": ")") + name + R"(", "layer": "Enemy",
        "components": [ { "type": "BaseEnemy", "ship": "Hull", "rb": ".", "speed": )" +
                                std::to_string(speed) + R"(, "speedRotate": 1, "typeEnemy": ")" +
                                kind + R"(" }, { "type": "Rigidbody", "freezeRotation": true } ],
        "children": [ { "name": "Hull", "layer": "Enemy", "components": [
          { "type": "Spaceship", "maxHealth": 30 }, { "type": "SphereCollider", "radius": 1 } ] } ] })",
                            name);
  }
  /// An enemy of kind A at `position`, facing `yaw`, after its first frame.
  AEnemy* Place(const Vec3& position, float yaw) {
    // The pose is set after spawning, which takes no position, and before the frame, so the
    // enemy's first step starts from it.
    AEnemy* e = registry->SpawnEnemy(TypeEnemy::A);
    e->transform().SetPosition(position);
    e->transform().SetEulerAngles(Vec3(0, yaw, 0));
    kit.Frame();
    return e;
  }

  CombatScene kit;
  StatsManager* statsManager = nullptr;
  EnnemiesManager* registry = nullptr;
};

// The blend works on plain numbers: from 350 to 10 the gap is -340, not the +20 of the short way
// round, so the yaw falls through 180. A change to shortest-arc turning would fail here at once,
// because the yaw would rise.
TEST_F(EnemyTest, TheYawBlendHasNoWrapAroundSo350To10TurnsThrough180) {
  // The player at the origin lies at yaw 10 seen from here.
  AEnemy* e = Place(-mathf::FromYaw(10) * 50.0f, 350);
  bool through180 = false;
  float previous = 350;
  for (int i = 0; i < 600; ++i) {
    kit.Frame();
    float yaw = e->transform().eulerAngles().y;
    EXPECT_LE(yaw, previous + 1e-3f) << "always turning the same way, down from 350";
    // The yaw moves by a share of the remaining gap per frame and need not land on 180 itself, so
    // anything between 177 and 183 counts.
    if (std::fabs(yaw - 180) < 3) through180 = true;
    previous = yaw;
  }
  EXPECT_TRUE(through180);
  EXPECT_NEAR(previous, 10, 1);
}

// The bearing of `towards` as a heading, in [0, 360).
float PlainBearing(const Vec3& towards) {
  // Goes through LookRotation and not BearingOf, which gives the test a second way to the same
  // angle.
  return mathf::EulerYaw(mathf::LookRotation(towards, mathf::UP));
}

// Keeps its own copy of the blend beside the enemy's and compares the two after each frame. The
// rotation shown may lag the blend by up to HEADING_STEP, but the lag must not add up over the
// legs or survive a yaw set from outside.
TEST_F(EnemyTest, TheHeadingFollowsTheYawBlendEvenWhenSomethingElseTurnedIt) {
  AEnemy* e = Place(Vec3(0, 0, -30), 350);
  Transform& player = kit.player->transform();
  const float k = static_cast<float>(CombatScene::STEP);  // speedRotate 1
  // Still, then moving, then still again at a new place long enough to close the gap; halfway
  // through some legs the yaw is set from outside and the blend goes on from there.
  struct Leg {
    Vec3 at;
    float setYaw;  // < 0: left alone
    int frames;
  };
  const Leg legs[] = {{Vec3(0), -1, 20},         {Vec3(3, 0, 1), -1, 20},
                      {Vec3(4, 0, 1), 120, 20},  {Vec3(4, 0, 1), -1, 20},
                      {Vec3(-2, 0, 5), 300, 20}, {Vec3(-2, 0, 5), -1, 1500}};
  float blend = mathf::EulerYaw(e->transform().rotation());
  for (const Leg& leg : legs)
    for (int i = 0; i < leg.frames; ++i) {
      player.SetPosition(leg.at);
      if (i == 10 && leg.setYaw >= 0) {
        e->transform().SetEulerAngles(Vec3(0, leg.setYaw, 0));
        // An outside turn replaces the blend's state as well as the rotation. In the third leg the
        // yaw becomes 120 with the player at bearing 7.4, so the next step is -112.6 times k.
        blend = leg.setYaw;
      }
      // Worked out before the frame from the same inputs the enemy will see. The state is not
      // Playing, so the enemy does not thrust and its position holds through the legs.
      blend += (PlainBearing(leg.at - e->transform().position()) - blend) * k;
      kit.Frame();
      const Quat got = e->transform().rotation();
      // The rotation shown trails the blend by less than a heading step, and never more.
      EXPECT_NEAR(mathf::EulerYaw(got), blend, AEnemy::HEADING_STEP + 1e-3f)
          << "towards " << leg.at.x << ", " << leg.at.z << ", frame " << i;
      EXPECT_TRUE(got.x == 0 && got.z == 0) << "a heading is a yaw alone";
    }
  // From (0, 0, -30) to (-2, 0, 5) the bearing is 356.7, not -3.3. The blend therefore climbs from
  // about 300 and does not swing down through 0.
  const float bearing = PlainBearing(legs[5].at - e->transform().position());
  EXPECT_NEAR(mathf::EulerYaw(e->transform().rotation()), bearing, AEnemy::HEADING_STEP + 1e-3f)
      << "facing the player who holds still";
}

TEST_F(EnemyTest, ATiltedHullKeepsItsTiltAndTurnsItsYaw) {
  AEnemy* e = Place(Vec3(0, 0, -30), 90);
  // Set after Place has run its frame, so exactly one turning step separates these angles from the
  // ones checked.
  e->transform().SetEulerAngles(Vec3(10, 90, 5));
  const float k = static_cast<float>(CombatScene::STEP);
  kit.Frame();
  const Vec3 got = e->transform().eulerAngles();
  EXPECT_NEAR(got.x, 10, 1e-3f);
  EXPECT_NEAR(got.z, 5, 1e-3f);
  EXPECT_NEAR(got.y, 90 - 90 * k, 1e-3f) << "from 90 a frame's share towards 0, the player";
}

TEST_F(EnemyTest, ItCruisesAtItsSpeedAndParksWithinFive) {
  kit.SetState(PLAYING);
  AEnemy* e = Place(Vec3(0, 0, -150), 0);  // heading straight at the player
  kit.Run(5);
  EXPECT_NEAR(glm::length(e->rb->velocity()), 4, 0.1f);
  // At speed 4 the 145 units down to the parking distance take about 36 s, and 45 s have passed by
  // now. The limit of 5.2 leaves a little room for coasting past the line.
  kit.Run(40);
  EXPECT_LT(glm::length(e->transform().position()), 5.2f);
  EXPECT_FLOAT_EQ(glm::length(e->rb->velocity()), 0);
}

TEST_F(EnemyTest, KnockbackThrowsItBackAndItHoldsStill) {
  kit.SetState(PLAYING);
  AEnemy* e = Place(Vec3(2.5f, 0, 0), 0);
  e->Knockback(Vec3(0), 10, 5, 1.5f);
  EXPECT_NEAR(e->rb->velocity().x, 15, 1e-3f) << "force × |2.5 / 5 − 2|, away from the origin";
  EXPECT_NEAR(e->rb->velocity().z, 0, 1e-3f);
  const float yaw = e->transform().eulerAngles().y;
  kit.Run(1.4);
  EXPECT_NEAR(e->transform().eulerAngles().y, yaw, 1e-3f) << "no turning while knocked back";
  EXPECT_NEAR(e->rb->velocity().x, 15, 1e-3f) << "no thrust: it flies on under physics";
  // 1.7 s in all, 0.2 s past the 1.5 s hold, which is enough for the yaw to move visibly.
  kit.Run(0.3);
  EXPECT_GT(std::fabs(e->transform().eulerAngles().y - yaw), 0.1f) << "steering again";
}

// The same distance of 205 is tried in three states, and just the Playing one removes the enemy.
// The registry must let go of it too, or its list would still hold an enemy that no longer exists.
TEST_F(EnemyTest, StrayingPast200IsRemovedWhilePlayingOnly) {
  AEnemy* e = Place(Vec3(0, 0, 205), 0);
  Ref<AEnemy> ref(e);
  kit.Run(0.1);
  EXPECT_TRUE(ref) << "in Home nothing thrusts";
  kit.SetState(PLAYING);
  kit.Run(0.1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(registry->currentEnnemies().empty());
  kit.SetState(static_cast<int>(Game::States::Lose));
  AEnemy* f = Place(Vec3(0, 0, 205), 0);
  Ref<AEnemy> fref(f);
  kit.Run(0.1);
  EXPECT_TRUE(fref);
}

TEST_F(EnemyTest, TheKillingHitReportsItsDeathOnceAndTheEnemyGoes) {
  AEnemy* e = Place(Vec3(0, 0, 20), 0);
  Ref<AEnemy> ref(e);
  ASSERT_EQ(registry->currentEnnemies().size(), 1u);
  e->ship->Damage(100);
  // The first hit already exceeds the 30 health. The object still exists until the next frame, so
  // a second hit can reach a dead ship and must not report another death.
  e->ship->Damage(100);
  // The registry drops the enemy at the hit itself, a frame before the Ref goes empty.
  EXPECT_TRUE(registry->currentEnnemies().empty());
  kit.Frame();
  EXPECT_FALSE(ref);
}

TEST_F(EnemyTest, ReturningHomeRemovesEveryEnemy) {
  Ref<AEnemy> a(Place(Vec3(0, 0, 20), 0));
  Ref<AEnemy> b(Place(Vec3(0, 0, -20), 0));
  // The scene is in Home already, so it has to leave that state before it can return to it.
  kit.SetState(PLAYING);
  kit.SetState(static_cast<int>(Game::States::Home));
  kit.Frame();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(EnemyTest, SpawningTakesTheFirstTemplateOfTheKindWithItsWaveStats) {
  AEnemy* e = registry->SpawnEnemy(TypeEnemy::B);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->gameObject().name, "First(Clone)");
  // No wave scheduler: the first wave's stats; health moved by the change of the maximum.
  EXPECT_FLOAT_EQ(e->ship->maxHealth, 20);
  EXPECT_FLOAT_EQ(e->ship->health(), 20);
  // Created after the successful spawn, so it counts messages from the failing one alone.
  LogCapture log;
  EXPECT_EQ(registry->SpawnEnemy(TypeEnemy::D), nullptr);
  EXPECT_EQ(log.Count("no template of enemy kind 3"), 1);
}

}  // namespace
