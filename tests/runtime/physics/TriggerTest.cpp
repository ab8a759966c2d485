// Trigger enter and exit: colliders moved by their transform, both sides, once each way, and
// exits when a touching collider is disabled or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

struct Pair {
  TriggerRecorder* zone;
  TriggerRecorder* mover;
};

// A static trigger of radius 1 at the origin and a collider of radius 0.5 at (x, 0, 0).
Pair MakePair(Runtime& rt, float x, bool moverIsTrigger = false, bool moverHasBody = false) {
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0), 1, true);
  SphereCollider* mover = AddSphere(rt, "mover", Vec3(x, 0, 0), 0.5f, moverIsTrigger);
  if (moverHasBody) mover->gameObject().AddComponent<Rigidbody>();
  return {zone->gameObject().AddComponent<TriggerRecorder>(),
          mover->gameObject().AddComponent<TriggerRecorder>()};
}

struct CrossingCase {
  const char* what;
  bool moverIsTrigger;
  bool moverHasBody;
};

TEST(PhysicsTrigger, ColliderMovedByItsTransformEntersAndLeavesOnceEachSide) {
  const CrossingCase cases[] = {
      {"solid follower", false, false},
      {"trigger follower", true, false},
      {"rigidbody moved by code", false, true},
  };
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Pair p = MakePair(rt, -4.05f, c.moverIsTrigger, c.moverHasBody);
    Transform& t = p.mover->transform();
    for (int frame = 0; frame < 80; ++frame) {
      t.Translate(Vec3(0.1f, 0, 0));
      Frames(rt);
    }
    EXPECT_NEAR(t.position().x, 3.95f, 1e-3);
    for (TriggerRecorder* side : {p.zone, p.mover}) {
      SCOPED_TRACE(side->name());
      EXPECT_EQ(side->enters, 1);
      EXPECT_EQ(side->exits, 1);
    }
    // Touching starts once the centres are 1.5 apart and stops past that on the other side.
    EXPECT_GT(p.zone->otherAtEnter.x, -1.5f);
    EXPECT_LT(p.zone->otherAtEnter.x, -1.35f);
    EXPECT_GT(p.zone->otherAtExit.x, 1.5f);
    EXPECT_LT(p.zone->otherAtExit.x, 1.65f);
    EXPECT_EQ(World().triggerPairCount(), 0);
  }
}

TEST(PhysicsTrigger, HooksNameTheOtherColliderAndGoToEveryEnabledComponent) {
  std::vector<std::string> log;  // outlives the runtime, which reports exits as it tears down
  Runtime rt;
  Pair p = MakePair(rt, 0);
  p.zone->log = p.mover->log = &log;
  auto* second = p.zone->gameObject().AddComponent<TriggerRecorder>();
  auto* disabled = p.zone->gameObject().AddComponent<TriggerRecorder>();
  disabled->SetEnabled(false);
  Frames(rt, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter mover", "mover enter zone"}));
  EXPECT_EQ(second->enters, 1);
  EXPECT_EQ(disabled->enters, 0);
}

struct RemovalCase {
  const char* what;
  std::function<void(Collider&)> remove;
};

TEST(PhysicsTrigger, DisablingOrDestroyingATouchingColliderGivesOneExitToTheOtherSide) {
  const RemovalCase cases[] = {
      {"collider disabled", [](Collider& c) { c.SetEnabled(false); }},
      {"object deactivated", [](Collider& c) { c.gameObject().SetActive(false); }},
      {"collider destroyed", [](Collider& c) { Destroy(&c); }},
      {"object destroyed", [](Collider& c) { Destroy(&c.gameObject()); }},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Pair p = MakePair(rt, 0.5f);
    Frames(rt, 2);
    ASSERT_EQ(p.zone->enters, 1);
    c.remove(*p.mover->GetComponent<Collider>());
    Frames(rt, 5);
    EXPECT_EQ(p.zone->exits, 1);
    EXPECT_EQ(p.zone->enters, 1);
    EXPECT_EQ(World().triggerPairCount(), 0);
  }
}

TEST(PhysicsTrigger, ReenabledColliderEntersAgain) {
  Runtime rt;
  Pair p = MakePair(rt, 0.5f);
  Frames(rt);
  Collider* mover = p.mover->GetComponent<Collider>();
  mover->SetEnabled(false);
  EXPECT_EQ(p.zone->exits, 1) << "delivered at once";
  EXPECT_EQ(p.mover->exits, 1) << "the disabled collider's own object hears it too";
  mover->SetEnabled(true);
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 2);
  EXPECT_EQ(p.mover->enters, 2);
}

TEST(PhysicsTrigger, HookDisablingItsOwnColliderOnEnterKeepsEachSideInOrder) {
  std::vector<std::string> log;  // outlives the runtime, which reports exits as it tears down
  Runtime rt;
  Pair p = MakePair(rt, 0.5f);
  p.zone->log = p.mover->log = &log;
  p.zone->disableColliderOnEnter = true;
  Frames(rt, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"zone enter mover", "mover enter zone",
                                           "zone exit mover", "mover exit zone"}));
}

TEST(PhysicsTrigger, ScalingAnObjectGrowsItsSphereAndItsReach) {
  Runtime rt;
  Pair p = MakePair(rt, 3);
  SphereCollider* zone = p.zone->GetComponent<SphereCollider>();
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 0);
  EXPECT_FLOAT_EQ(zone->bounds().extents.x, 1);

  zone->transform().SetLocalScale(Vec3(2, 1, 3));
  EXPECT_FLOAT_EQ(zone->bounds().extents.x, 3) << "radius scales with the larger of x and z";
  EXPECT_FLOAT_EQ(zone->bounds().extents.z, 3);
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 1);
  zone->transform().SetLocalScale(Vec3(1));
  Frames(rt);
  EXPECT_EQ(p.zone->exits, 1);
}

TEST(PhysicsTrigger, RigidbodyObjectHearsTriggersOfColliderBelowIt) {
  Runtime rt;
  GameObject* ship = rt.scene().CreateGameObject("ship");
  ship->transform().SetPosition(Vec3(5, 0, 0));
  ship->AddComponent<Rigidbody>();
  auto* shipEars = ship->AddComponent<TriggerRecorder>();
  GameObject* hull = rt.scene().CreateGameObject("hull", &ship->transform());
  hull->transform().SetLocalPosition(Vec3(-1, 0, 0));
  auto* hullCollider = hull->AddComponent<SphereCollider>();
  auto* hullEars = hull->AddComponent<TriggerRecorder>();
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0), 3.6f, true);
  auto* zoneEars = zone->gameObject().AddComponent<TriggerRecorder>();
  EXPECT_EQ(hullCollider->attachedRigidbody(), ship->GetComponent<Rigidbody>());
  EXPECT_EQ(World().bodyCount(), 2) << "the hull is a fixture of the ship's body";

  Frames(rt, 2);
  EXPECT_EQ(hullEars->enters, 1);
  EXPECT_EQ(shipEars->enters, 1);
  EXPECT_EQ(zoneEars->enters, 1) << "one pair, however many objects hear it";
  ship->transform().SetPosition(Vec3(20, 0, 0));
  Frames(rt, 2);
  EXPECT_EQ(hullEars->exits, 1);
  EXPECT_EQ(shipEars->exits, 1);
  EXPECT_EQ(zoneEars->exits, 1);
}

TEST(PhysicsTrigger, MovingAColliderOntoANewBodyKeepsItsContacts) {
  Runtime rt;
  Pair p = MakePair(rt, 0.5f);
  Frames(rt);
  auto* rb = p.mover->gameObject().AddComponent<Rigidbody>();
  Frames(rt, 2);
  rb->SetEnabled(false);
  Frames(rt, 2);
  EXPECT_EQ(p.zone->enters, 1);
  EXPECT_EQ(p.zone->exits, 0);
  EXPECT_EQ(World().triggerPairCount(), 1);
}

TEST(PhysicsTrigger, TurningATriggerSolidEndsItsContactWithSolids) {
  Runtime rt;
  Pair p = MakePair(rt, 0.5f);
  Frames(rt);
  SphereCollider* zone = p.zone->GetComponent<SphereCollider>();
  zone->isTrigger = false;  // two solids without rigidbodies: no trigger, no push
  Frames(rt);
  EXPECT_EQ(p.zone->exits, 1);
  EXPECT_FLOAT_EQ(p.mover->transform().position().x, 0.5f);
  zone->isTrigger = true;
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 2);
}

}  // namespace
