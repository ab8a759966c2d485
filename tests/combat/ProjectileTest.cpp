// Projectiles: the 200-unit path against the lifetime, one hit per target, piercing by
// destroyDelay, obstacles, the hit effect facing out of the surface, and a dead shooter's stats.
#include <gtest/gtest.h>

#include <vector>

#include "CombatScene.h"
#include "combat/Damage.h"
#include "combat/EventSO.h"
#include "combat/Projectile.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/render/Renderer.h"

namespace {

// Fires single shots into a small scene and steps it frame by frame, checking when each shot ends
// and what its hit leaves behind. ShotTemplate writes the effect, settings, event and shot assets
// and loads the shot; Fire instantiates it and hands over owner and damage; FlyUntilGone steps
// frames until it is destroyed. Ships and obstacles are placed before the shot is fired. The last
// test fires nothing and checks that bad assets are refused while loading.
class ProjectileTest : public ::testing::Test {
 protected:
  /// A shot template with its own settings asset.
  const Template& ShotTemplate(const std::string& name, const std::string& settings,
                               const char* fx = "null") {
    kit.WriteAsset("FX/Spark", R"({ "name": "Spark" })");
    // `settings` is spliced in as bare JSON members without a trailing comma, and `fx` as a whole
    // JSON value: null, or a reference that brings its own quotes.
    kit.WriteAsset("Projectiles/" + name,
                   R"({ "type": "ProjectileSO", )" + settings + R"(, "fxHit": )" + fx + " }");
    kit.WriteAsset("Events/Hit", R"({ "type": "EventSO" })");
    kit.WriteAsset("Shots/" + name, R"({ "components": [ { "type": "Projectile", "settings":
                                        "@Projectiles/)" +
                                        name + R"(", "onHit": "@Events/Hit" } ] })");
    return *Assets::TryLoadTemplate("Shots/" + name);
  }
  /// Fires `t` from `at` along +z on behalf of `owner` with `damage`.
  Projectile* Fire(const Template& t, Entity* owner, float damage, Vec3 at = Vec3(0)) {
    Projectile* p = Instantiate(t, at, mathf::IDENTITY)->GetComponent<Projectile>();
    p->Init(owner, damage);
    return p;
  }
  /// Frames until `p` is gone; returns the seconds flown.
  double FlyUntilGone(Projectile* p, double limit = 10) {
    // The raw pointer dangles once the shot is destroyed, so the loop asks the Ref, which then
    // turns false.
    Ref<Projectile> ref(p);
    double t = 0;
    // `limit` is in simulated seconds and keeps a shot that stays alive from hanging the test; the
    // result is then about `limit`.
    while (ref && t < limit) {
      kit.Frame();
      t += CombatScene::STEP;
    }
    return t;
  }

  CombatScene kit;
};

TEST_F(ProjectileTest, ThePathOrTheLifetimeEndsTheShotWhicheverComesFirst) {
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -5), "Player");
  const Template& fast = ShotTemplate("Fast", R"("speed": 50, "lifeTime": 5, "radius": 0.2,
                                                 "layerHit": ["Enemy"])");
  // At 20 units a second the 200-unit path would take 10 s, so the 5 s lifetime comes first.
  const Template& slow = ShotTemplate("Slow", R"("speed": 20, "lifeTime": 5, "radius": 0.2,
                                                 "layerHit": ["Enemy"])");
  Projectile* a = Fire(fast, owner, 1);
  EXPECT_NEAR(FlyUntilGone(a), 4.0, 0.05) << "200 units at 50 per second";
  Projectile* b = Fire(slow, owner, 1);
  Ref<Projectile> ref(b);
  // 4.9 s at 20 units a second is 98 units. The position is read here because the shot is gone
  // about 0.1 s later.
  kit.Run(4.9);
  ASSERT_TRUE(ref);
  Vec3 last = b->flightPosition();
  EXPECT_NEAR(FlyUntilGone(b), 0.1, 0.05) << "the 5 s lifetime ends it";
  EXPECT_NEAR(last.z, 98, 1.0) << "about 100 units flown";
}

TEST_F(ProjectileTest, AShotHitsOnceEndsAtItsHitAndAnnouncesIt) {
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -5), "Player");
  Spaceship* enemy = kit.MakeShip("Enemy", Vec3(0, 0, 6), "Enemy", 100);
  const Template& t = ShotTemplate("Plain", R"("speed": 30, "radius": 0.3, "layerHit": ["Enemy"])");
  // The handler is heard only because this is the same event object that the shot's onHit refers
  // to.
  const EventSO* hit = Assets::TryLoad<EventSO>("Events/Hit");
  int raised = 0;
  hit->action.Add([&] {
    ++raised;
    const Damage::Entities* e = hit->Data<Damage::Entities>();
    // A failed ASSERT returns from the handler only; the test body goes on.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->from, owner);
    EXPECT_EQ(e->to, enemy);
  });
  kit.Frame();
  Projectile* p = Fire(t, owner, 7);
  FlyUntilGone(p, 2);
  EXPECT_FLOAT_EQ(enemy->health(), 93);
  EXPECT_EQ(raised, 1);
}

TEST_F(ProjectileTest, APiercingShotDamagesEachEnemyOnceOnItsWayThrough) {
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -5), "Player");
  Spaceship* first = kit.MakeShip("First", Vec3(0, 0, 5), "Enemy", 100, "", 2);
  Spaceship* second = kit.MakeShip("Second", Vec3(0, 0, 9), "Enemy", 100, "", 1);
  // The ships' centres are 4 units apart, 0.33 s at speed 12, so the 0.5 s left after the first
  // hit is enough to reach the second.
  const Template& t = ShotTemplate("Pierce", R"("speed": 12, "radius": 0.3,
                                                "destroyDelay": 0.5, "layerHit": ["Enemy"])");
  kit.Frame();
  Projectile* p = Fire(t, owner, 10);
  kit.Run(0.6);  // several frames inside the first enemy
  EXPECT_FLOAT_EQ(first->health(), 90) << "once, however many frames it overlaps";
  FlyUntilGone(p, 3);
  EXPECT_FLOAT_EQ(first->health(), 90);
  EXPECT_FLOAT_EQ(second->health(), 90) << "still flying 0.5 s after the first hit";
}

TEST_F(ProjectileTest, ObstaclesStopOnlyShotsWithAHitEffectWhichFacesOut) {
  Renderer::AddHeadless(kit.runtime(), 64, 64);  // sparks are made only where something draws
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -5), "Player");
  const Template& rock = kit.MakeTemplate(R"({ "name": "Rock", "layer": "Debris", "components": [
      { "type": "SphereCollider", "radius": 1 } ] })",
                                          "Rock");
  Instantiate(rock, Vec3(0, 0, 6), mathf::IDENTITY);
  const Template& through =
      ShotTemplate("Through", R"("speed": 30, "radius": 0.3, "layerHit": ["Debris"])");
  kit.Frame();
  Projectile* a = Fire(through, owner, 1);
  Ref<Projectile> ra(a);
  // 0.5 s at 30 units a second is about 15 units, well past the rock's far side at z = 7.
  kit.Run(0.5);
  EXPECT_TRUE(ra) << "no hit effect: it flies on";
  EXPECT_GT(a->flightPosition().z, 10);

  const Template& stopped = ShotTemplate("Stopped", R"("speed": 30, "radius": 0.3,
                                                       "layerHit": ["Debris"])",
                                         R"("@FX/Spark")");
  Projectile* b = Fire(stopped, owner, 1);
  // Shot and rock touch at z = 6 - 1 - 0.3 = 4.7, reached after about 0.16 s.
  EXPECT_LT(FlyUntilGone(b, 1), 0.3);
  GameObject* spark = kit.scene().Find("Spark(Clone)");
  ASSERT_NE(spark, nullptr);
  // The shot flies along +z into the near side of the rock, where the surface faces -z.
  EXPECT_NEAR(spark->transform().forward().z, -1, 1e-3f) << "facing back out of the rock";
}

TEST_F(ProjectileTest, AShotWhoseShooterDiedStillHitsWithItsStats) {
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -5), "Player");
  Spaceship* enemy = kit.MakeShip("Enemy", Vec3(0, 0, 10), "Enemy", 100);
  // The stat list keeps a pointer to the modifier, not a copy, so this local has to outlive the
  // hit.
  Modifier doubled;
  doubled.type = Modifier::Type::Per;
  // Per multiplies by 1 + value, so the shot's 5 becomes 10 and the enemy's 100 health drops to
  // 90.
  doubled.value = 1;
  (*owner->statModifiers)[StatType::Damages].Add(doubled);
  const Template& t = ShotTemplate("Late", R"("speed": 20, "radius": 0.3, "layerHit": ["Enemy"])");
  kit.Frame();
  Projectile* p = Fire(t, owner, 5);
  // The shooter is destroyed before the shot has flown a single step, so the hit cannot lean on a
  // living owner.
  Destroy(&owner->gameObject());
  FlyUntilGone(p, 2);
  EXPECT_FLOAT_EQ(enemy->health(), 90);
}

TEST_F(ProjectileTest, ABadSettingsAssetStopsLoadingNamingTheField) {
  kit.WriteAsset("Projectiles/Bad", R"({ "type": "ProjectileSO", "speed": 0,
                                         "layerHit": ["Enemy"] })");
  try {
    Assets::TryLoadData("Projectiles/Bad");
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    // The message has to name both the file and the JSON path of the bad field.
    EXPECT_NE(std::string(e.what()).find("Projectiles/Bad.json: at /speed"), std::string::npos)
        << e.what();
  }
  kit.WriteAsset("Shots/Missing", R"({ "components": [ { "type": "Projectile",
                                        "settings": "@Projectiles/Nowhere" } ] })");
  // A reference to an absent asset throws; it does not come back as a null template.
  EXPECT_THROW(Assets::TryLoadTemplate("Shots/Missing"), AssetError);
}

}  // namespace
