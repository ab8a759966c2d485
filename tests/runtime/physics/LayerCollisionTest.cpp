// Layer pairs set apart: no contact (no trigger hook, no push) while queries still see both;
// changes apply to pairs already touching; the authored settings load, reject bad values and
// keep the pairs the game listens to.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "runtime/core/Assets.h"
#include "runtime/physics/PhysicsConfig.h"

using namespace physicstest;

namespace {

constexpr int ZONE_LAYER = 4;
constexpr int MOVER_LAYER = 5;
constexpr int OTHER_LAYER = 6;

struct Crossing {
  TriggerRecorder* zone;
  TriggerRecorder* mover;
};

// A trigger of radius 1 at the origin and a collider of radius 0.5 starting at x = -4.05.
Crossing MakeCrossing(Runtime& rt, bool moverIsTrigger) {
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0), 1, true, ZONE_LAYER);
  SphereCollider* mover =
      AddSphere(rt, "mover", Vec3(-4.05f, 0, 0), 0.5f, moverIsTrigger, MOVER_LAYER);
  return {zone->gameObject().AddComponent<TriggerRecorder>(),
          mover->gameObject().AddComponent<TriggerRecorder>()};
}

void Cross(Runtime& rt, Transform& t) {
  for (int frame = 0; frame < 80; ++frame) {
    t.Translate(Vec3(0.1f, 0, 0));
    Frames(rt);
  }
}

// Restores the defaults for the tests that follow in this program.
struct DefaultsAfter {
  ~DefaultsAfter() {
    Physics::ClearStartSettings();
    Layers::Set({});
  }
};

TEST(PhysicsLayerCollision, IgnoredPairMakesNoTriggerHooksOtherPairsStillDo) {
  struct Case {
    const char* what;
    int ignoreA, ignoreB;
    bool moverIsTrigger;
    int hooks;  // enters (and exits) each side hears
  };
  const Case cases[] = {
      {"nothing ignored", -1, -1, false, 1},
      {"zone and mover ignored", ZONE_LAYER, MOVER_LAYER, false, 0},
      {"named the other way round", MOVER_LAYER, ZONE_LAYER, true, 0},
      {"another pair ignored", ZONE_LAYER, OTHER_LAYER, false, 1},
      {"the mover's layer with itself", MOVER_LAYER, MOVER_LAYER, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB);
    Crossing p = MakeCrossing(rt, c.moverIsTrigger);
    Cross(rt, p.mover->transform());
    for (TriggerRecorder* side : {p.zone, p.mover}) {
      SCOPED_TRACE(side->name());
      EXPECT_EQ(side->enters, c.hooks);
      EXPECT_EQ(side->exits, c.hooks);
    }
  }
}

TEST(PhysicsLayerCollision, QueriesStillFindCollidersOfIgnoredLayers) {
  Runtime rt;
  Physics::IgnoreLayerCollision(ZONE_LAYER, MOVER_LAYER);
  Crossing p = MakeCrossing(rt, false);
  p.mover->transform().SetPosition(Vec3(0.5f, 0, 0));
  Frames(rt, 2);
  EXPECT_EQ(World().contactCount(), 0);
  Collider* found[4];
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 0.1f, found, 4, LayerMask::Of(MOVER_LAYER)), 1);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 0.1f, found, 4, LayerMask::Of(ZONE_LAYER)), 1);
}

TEST(PhysicsLayerCollision, SolidsOfIgnoredLayersPassThroughEachOther) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "ignored" : "meeting");
    Runtime rt;
    if (ignored) Physics::IgnoreLayerCollision(ZONE_LAYER, MOVER_LAYER);
    GameObject& wall = AddBox(rt, "wall", Vec3(5, 0, 0), Vec3(1, 1, 10))->gameObject();
    wall.layer = ZONE_LAYER;
    SphereCollider* ball = AddSphere(rt, "ball", Vec3(0), 0.5f, false, MOVER_LAYER);
    auto* rb = ball->gameObject().AddComponent<Rigidbody>();
    rb->SetVelocity(Vec3(5, 0, 0));
    Frames(rt, 120);
    if (ignored)
      EXPECT_GT(rb->transform().position().x, 9.0f);
    else
      EXPECT_LT(rb->transform().position().x, 4.05f);
  }
}

TEST(PhysicsLayerCollision, TouchingPairEndsWhenItsLayersStopMeetingAndStartsAgain) {
  struct Case {
    const char* what;
    bool byLayerChange;  // else by changing the table
  };
  for (const Case& c : {Case{"layer change", true}, Case{"table change", false}}) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Physics::IgnoreLayerCollision(ZONE_LAYER, OTHER_LAYER);
    Crossing p = MakeCrossing(rt, false);
    GameObject& mover = p.mover->gameObject();
    mover.transform().SetPosition(Vec3(0.5f, 0, 0));
    Frames(rt, 2);
    ASSERT_EQ(p.zone->enters, 1);
    if (c.byLayerChange)
      mover.layer = OTHER_LAYER;
    else
      Physics::IgnoreLayerCollision(ZONE_LAYER, MOVER_LAYER);
    Frames(rt, 2);
    EXPECT_EQ(p.zone->exits, 1);
    EXPECT_EQ(p.mover->exits, 1);
    EXPECT_EQ(World().triggerPairCount(), 0);
    if (c.byLayerChange)
      mover.layer = MOVER_LAYER;
    else
      Physics::IgnoreLayerCollision(ZONE_LAYER, MOVER_LAYER, false);
    Frames(rt, 2);
    EXPECT_EQ(p.zone->enters, 2);
    EXPECT_EQ(p.mover->enters, 2);
  }
}

TEST(PhysicsLayerCollision, ConfigSetsBothDirectionsAndTheSolverForEveryNewRuntime) {
  DefaultsAfter restore;
  Layers::Set({"Default", "UI", "Player", "Enemy", "Planet", "Pickup"});
  LoadContext ctx("Physics.json");
  PhysicsConfig::Load(Json::parse(R"({"velocityIterations": 4, "positionIterations": 2,
                     "crowdLayers": ["Enemy"],
                     "ignoreCollisions": {"Pickup": ["Enemy", "Pickup"]}})"),
                      ctx);
  Runtime rt;  // a runtime made afterwards starts with the authored settings
  const int pickup = Layers::NameToLayer("Pickup"), enemy = Layers::NameToLayer("Enemy");
  EXPECT_FALSE(Physics::LayersMeet(pickup, enemy));
  EXPECT_FALSE(Physics::LayersMeet(enemy, pickup));
  EXPECT_FALSE(Physics::LayersMeet(pickup, pickup));
  EXPECT_TRUE(Physics::LayersMeet(enemy, enemy));
  EXPECT_TRUE(Physics::LayersMeet(pickup, 0));
  EXPECT_TRUE(Physics::LayersMeet(pickup, -1)) << "outside 0..31 meets everything";
  EXPECT_EQ(Physics::solverIterations().velocity, 4);
  EXPECT_EQ(Physics::solverIterations().position, 2);
  EXPECT_EQ(Physics::crowdLayers(), LayerMask::Of(enemy));
  Physics::ClearStartSettings();
  Runtime next;
  EXPECT_TRUE(Physics::LayersMeet(pickup, enemy));
  EXPECT_EQ(Physics::solverIterations().velocity, 8);
  EXPECT_EQ(Physics::crowdLayers().value, 0u);
}

TEST(PhysicsLayerCollision, BadConfigNamesThePathAndChangesNothing) {
  DefaultsAfter restore;
  Layers::Set({"Default", "UI", "Player", "Enemy"});
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"({"velocityIterations": 0})", "/velocityIterations"},
      {R"({"positionIterations": 2.5})", "/positionIterations"},
      {R"({"positionIterations": -3})", "/positionIterations"},
      {R"({"velocityIterations": 101})", "/velocityIterations"},
      {R"({"ignoreCollisions": {"Enemy": ["Pickup"]}})", "/ignoreCollisions/Enemy"},
      {R"({"ignoreCollisions": {"Nowhere": ["Enemy"]}})", "/ignoreCollisions/Nowhere"},
      {R"({"ignoreCollisions": ["Enemy"]})", "/ignoreCollisions"},
      {R"({"ignoreCollision": {}})", "/ignoreCollision"},
      {R"({"crowdLayers": ["Nowhere"]})", "/crowdLayers"},
      {R"({"crowdLayers": "Enemy"})", "/crowdLayers"},
      {R"([1])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    LoadContext ctx("Physics.json");
    try {
      PhysicsConfig::Load(Json::parse(c.json), ctx);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Physics.json"), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("at ") + c.path), std::string::npos) << what;
    }
    Runtime rt;
    EXPECT_TRUE(Physics::LayersMeet(3, 3));
    EXPECT_EQ(Physics::solverIterations().velocity, 8);
    EXPECT_EQ(Physics::crowdLayers().value, 0u);
  }
}

// Every pair some trigger hook or push of the game depends on still meets: planets hear the
// player's hull, the planet blast (on Default) hears enemies, enemies and the player's hull
// push enemies.
TEST(PhysicsLayerCollision, AuthoredSettingsKeepThePairsTheGameReactsTo) {
  DefaultsAfter restore;
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Layers::Set(Assets::ReadJson("Config/Layers")["layers"].get<std::vector<std::string>>());
  PhysicsConfig::LoadAsset();
  Runtime rt;
  auto meet = [](const char* a, const char* b) {
    return Physics::LayersMeet(Layers::NameToLayer(a), Layers::NameToLayer(b));
  };
  EXPECT_TRUE(meet("Planet", "Player"));
  EXPECT_TRUE(meet("Default", "Enemy"));
  EXPECT_TRUE(meet("Enemy", "Enemy"));
  EXPECT_TRUE(meet("Enemy", "Player"));
  EXPECT_FALSE(meet("Enemy", "Pickup"));
  EXPECT_FALSE(meet("Enemy", "Planet"));
  EXPECT_FALSE(meet("Pickup", "Pickup"));
  // The enemy hulls push each other through the crowd pass; the player's hull is no member.
  EXPECT_TRUE(Physics::crowdLayers().Contains(Layers::NameToLayer("Enemy")));
  EXPECT_FALSE(Physics::crowdLayers().Contains(Layers::NameToLayer("Player")));
}

}  // namespace
