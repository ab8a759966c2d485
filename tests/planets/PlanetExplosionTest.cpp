// The blast of a used planet: its zone grows by the curve in the physics step, throws back each
// enemy once per entry, leaves everything else alone and ends after its life.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PlanetWorld.h"
#include "enemies/AEnemy.h"
#include "planets/PlanetExplosion.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/physics/Rigidbody.h"

namespace {

class PlanetExplosionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A zone of radius 1 scaled 0 → 4 over one second, on an object scaled 8: 0 → 32 units.
    blast = &w.Keep(Json::parse(R"({ "name": "Blast", "components": [
        { "type": "PlanetExplosion", "lifeTime": 1, "force": 25, "radius": 60,
          "scaleCurve": [[0, 0], [1, 4]], "detectZone": "Zone" },
        { "type": "Rigidbody", "isKinematic": true } ],
      "children": [ { "name": "Zone", "scale": 0.01, "components": [
        { "type": "SphereCollider", "isTrigger": true, "radius": 1 } ] } ] })"),
                    "Blast");
    enemy = &w.Keep(Json::parse(R"({ "name": "Enemy", "components": [
        { "type": "BaseEnemy", "ship": "Hull", "rb": ".", "speed": 0 },
        { "type": "Rigidbody", "freezeRotation": true } ],
      "children": [ { "name": "Hull", "components": [
        { "type": "Spaceship", "maxHealth": 30 }, { "type": "SphereCollider", "radius": 1 } ] } ] })"),
                    "Enemy");
  }
  PlanetExplosion* Explode(const Vec3& at) {
    GameObject* go = Instantiate(*blast, at, mathf::IDENTITY);
    go->transform().SetLocalScale(Vec3(APlanet::EXPLOSION_SCALE));
    return go->GetComponent<PlanetExplosion>();
  }
  AEnemy* Enemy(const Vec3& at) {
    return Instantiate(*enemy, at, mathf::IDENTITY)->GetComponent<AEnemy>();
  }
  /// Zone radius in world units.
  static float ZoneRadius(const PlanetExplosion& e) { return e.detectZone->lossyScale().x; }

  PlanetWorld w;
  const Template* blast = nullptr;
  const Template* enemy = nullptr;
};

TEST_F(PlanetExplosionTest, TheZoneFollowsTheCurveAndTheBlastEndsAfterItsLife) {
  PlanetExplosion* e = Explode({60, 0, 0});
  Ref<PlanetExplosion> ref(e);
  w.Run(0.5);
  EXPECT_NEAR(ZoneRadius(*e), 16, 0.6f) << "halfway: 8 × curve(0.5) = 16 units";
  w.Run(0.45);
  EXPECT_TRUE(ref);
  w.Run(0.1);
  EXPECT_FALSE(ref) << "gone after its 1 s";
}

TEST_F(PlanetExplosionTest, AnEnemySweptByTheZoneIsThrownAwayFromTheCentre) {
  AEnemy* a = Enemy({70, 0, 0});
  w.Step();
  Explode({60, 0, 0});
  w.Run(0.2);  // the zone reaches 6.4 units: not yet
  EXPECT_EQ(a->knockbackTimer, 0);
  w.Run(0.2);  // 12.8 units: swept
  EXPECT_GT(a->knockbackTimer, 1.3f);
  EXPECT_LE(a->knockbackTimer, PlanetExplosion::KNOCKBACK_TIME);
  EXPECT_GT(a->rb->velocity().x, 20) << "away from the blast";
  EXPECT_NEAR(a->rb->velocity().z, 0, 1e-3);
}

TEST_F(PlanetExplosionTest, AnEnemyEnteringTwiceIsPushedTwiceAndOncePerEntry) {
  AEnemy* a = Enemy({65, 0, 0});
  w.Step();
  PlanetExplosion* e = Explode({60, 0, 0});
  int pushes = 0;
  float last = 0;
  Vec3 pin{65, 0, 0};
  auto frame = [&] {
    w.Step();
    if (a->knockbackTimer > last + 1e-4f) ++pushes;
    last = a->knockbackTimer;
    a->rb->SetVelocity(Vec3(0));  // held where the test puts it
    a->transform().SetPosition(pin);
  };
  for (int i = 0; i < 20; ++i) frame();  // swept at about 0.15 s, then held inside
  EXPECT_EQ(pushes, 1) << "staying inside pushes no more";
  // Out past the edge; the growing zone catches it again.
  pin = Vec3(60 + ZoneRadius(*e) + 4, 0, 0);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(pushes, 2);
}

TEST_F(PlanetExplosionTest, ThePlayerAndOtherObjectsAreLeftAlone) {
  w.MovePlayer({60, 0, 3});
  GameObject* crate = w.Obstacle({62, 0, 0}, 1, true);
  w.Step();
  Explode({60, 0, 0});
  w.Run(0.5);
  EXPECT_FLOAT_EQ(w.player->spaceship()->health(), 100);
  EXPECT_NEAR(w.player->transform().position().z, 3, 1e-4);
  EXPECT_NEAR(crate->transform().position().x, 62, 1e-4);
}

}  // namespace
