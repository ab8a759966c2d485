// ShotFlights: the packed walk that flies every shot — grazing hits, shots leaving and rejoining
// the table, shots taken out while the walk runs, and transforms set only at hits in a run that
// never draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatScene.h"
#include "combat/EventSO.h"
#include "combat/Projectile.h"
#include "combat/ShotFlights.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"

namespace {

class ShotFlightsTest : public ::testing::Test {
 protected:
  /// A shot of radius 0.3 at 30 units a second that looks for the Enemy layer.
  const Template& ShotTemplate(const char* fx = "null") {
    kit.WriteAsset("FX/Spark", R"({ "name": "Spark" })");
    kit.WriteAsset("Projectiles/Shot", std::string(R"({ "type": "ProjectileSO", "speed": 30,
        "radius": 0.3, "lifeTime": 5, "layerHit": ["Enemy"], "fxHit": )") +
                                           fx + " }");
    kit.WriteAsset("Events/Hit", R"({ "type": "EventSO" })");
    kit.WriteAsset("Shots/Shot", R"({ "components": [ { "type": "Projectile", "settings":
        "@Projectiles/Shot", "onHit": "@Events/Hit" } ] })");
    return *Assets::TryLoadTemplate("Shots/Shot");
  }
  Projectile* Fire(const Template& t, Vec3 at) {
    Projectile* p = Instantiate(t, at, mathf::IDENTITY)->GetComponent<Projectile>();
    p->Init(owner, 10);
    return p;
  }

  CombatScene kit;
  Spaceship* owner = kit.MakeShip("Owner", Vec3(0, 0, -50), "Player");
};

TEST_F(ShotFlightsTest, AGrazingShotHitsWhenTheShapesOverlapAndMissesAHairApart) {
  const Template& t = ShotTemplate();
  // Hulls of radius 1 and shots of radius 0.3: the shapes meet 1.3 units apart.
  Spaceship* near = kit.MakeShip("Near", Vec3(0, 0, 6), "Enemy");
  Spaceship* far = kit.MakeShip("Far", Vec3(50, 0, 6), "Enemy");
  kit.Frame();
  // 0.5 units a frame from z = -5: a step lands level with the hulls' centres.
  Fire(t, Vec3(1.29f, 0, -5));
  Fire(t, Vec3(51.31f, 0, -5));
  kit.Run(1);
  EXPECT_FLOAT_EQ(near->health(), 90) << "overlapping by a hair hits";
  EXPECT_FLOAT_EQ(far->health(), 100) << "a hair apart misses";
}

TEST_F(ShotFlightsTest, AShotDisabledInFlightKeepsItsDistanceLeftAndFliesOnWhenEnabled) {
  Projectile* p = Fire(ShotTemplate(), Vec3(0));
  kit.Run(1);
  const float left = p->remainingDistance();
  EXPECT_NEAR(left, 170, 1) << "a second at 30 units a second";
  p->SetEnabled(false);
  kit.Run(1);
  EXPECT_FLOAT_EQ(p->remainingDistance(), left) << "no flight while disabled";
  p->SetEnabled(true);
  kit.Run(1);
  EXPECT_NEAR(p->remainingDistance(), left - 30, 1);
  EXPECT_NEAR(p->flightPosition().z, 200 - left + 30, 1);
}

TEST_F(ShotFlightsTest, ShotsTakenOutDuringTheWalkStopWhileTheOthersFlyOn) {
  const Template& t = ShotTemplate();
  Spaceship* target = kit.MakeShip("Target", Vec3(0, 0, 3), "Enemy");
  kit.Frame();
  // The first shot hits at once; its hit event disables the two shots fired after it, which
  // the same walk has not reached yet.
  // Held while it lives: a pointer to a destroyed shot cannot be asked again.
  const Ref<Projectile> hitter(Fire(t, Vec3(0, 0, 2)));
  Projectile* second = Fire(t, Vec3(20, 0, 0));
  Projectile* third = Fire(t, Vec3(40, 0, 0));
  Projectile* fourth = Fire(t, Vec3(60, 0, 0));
  const EventSO* hit = Assets::TryLoad<EventSO>("Events/Hit");
  hit->action.Add([&] {
    second->SetEnabled(false);
    third->SetEnabled(false);
  });
  ShotFlights* flights = ShotFlights::Instance();
  ASSERT_NE(flights, nullptr);
  EXPECT_EQ(flights->count(), 4u);
  kit.Frame();
  EXPECT_FLOAT_EQ(target->health(), 90);
  kit.Frame();  // the hit shot is gone at the end of its frame
  EXPECT_EQ(flights->count(), 1u) << "only the fourth shot still flies";
  kit.Run(0.5);
  EXPECT_FLOAT_EQ(second->flightPosition().z, 0) << "taken out before its first step";
  EXPECT_FLOAT_EQ(third->flightPosition().z, 0);
  EXPECT_GT(fourth->flightPosition().z, 10);
  EXPECT_FALSE(hitter) << "the hit shot is destroyed";
}

TEST_F(ShotFlightsTest, InARunThatNeverDrawsAShotsTransformIsSetAtItsHitOnly) {
  const Template& t = ShotTemplate(R"("@FX/Spark")");
  Spaceship* target = kit.MakeShip("Target", Vec3(0, 0, 10), "Enemy");
  kit.Frame();
  Projectile* p = Fire(t, Vec3(0));
  // The shot's own pose when its hit lands, read before the shot goes at the frame's end.
  float hitAt = -1;
  target->sHealth.AddListener([&](float) { hitAt = p->transform().position().z; });
  kit.Run(0.2);
  EXPECT_NEAR(p->flightPosition().z, 5.5, 0.6) << "flying";
  EXPECT_FLOAT_EQ(p->transform().position().z, 0) << "nobody draws it: left where it started";
  kit.Run(0.3);
  EXPECT_NEAR(hitAt, 8.8, 0.6) << "at the shot, touching the hull";
  EXPECT_EQ(kit.scene().Find("Spark(Clone)"), nullptr) << "nobody sees a spark";
}

}  // namespace
