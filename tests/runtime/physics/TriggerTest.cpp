// Trigger enter and exit: colliders moved by their transform, both sides, once each way, and
// exits when a touching collider is disabled or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

// Moves, scales, disables and destroys colliders around a trigger and checks the enter and exit
// hooks that TriggerRecorder counts or logs. Many tests start from MakePair, which returns the
// recorders of both objects, so each side of a contact can be checked separately. Edits alternate
// with Frames because a new contact is reported by a step, whereas disabling a collider reports
// its exits immediately. A contact that lasts is reported once, not once per step.
struct Pair {
  TriggerRecorder* zone;
  TriggerRecorder* mover;
};

// A static trigger of radius 1 at the origin and a collider of radius 0.5 at (x, 0, 0).
Pair MakePair(Runtime& rt, float x, bool moverIsTrigger = false, bool moverHasBody = false) {
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0), 1, true);
  SphereCollider* mover = AddSphere(rt, "mover", Vec3(x, 0, 0), 0.5f, moverIsTrigger);
  if (moverHasBody) mover->gameObject().AddComponent<Rigidbody>();
  // The recorders are added last, even when the colliders already overlap; since enters wait for
  // the next step, they miss none.
  return {zone->gameObject().AddComponent<TriggerRecorder>(),
          mover->gameObject().AddComponent<TriggerRecorder>()};
}

struct CrossingCase {
  const char* what;
  bool moverIsTrigger;
  bool moverHasBody;
};

// 80 moves of 0.1 carry the mover from -4.05 to 3.95, right through the zone. The odd 0.05 keeps
// it off the exact touching distance of 1.5: it goes from -1.55 to -1.45 as it enters and from
// 1.45 to 1.55 as it leaves, which is what the ranges below allow for.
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
  // Neither of the two extra recorders is given the log, so it holds only the lines of the
  // original pair; these two are checked by their counts.
  auto* second = p.zone->gameObject().AddComponent<TriggerRecorder>();
  auto* disabled = p.zone->gameObject().AddComponent<TriggerRecorder>();
  disabled->SetEnabled(false);
  // The pair overlaps in all three frames, yet each side may log just one enter.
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
    // Only the zone's side is read after this, because one of the cases destroys the mover's
    // object and its recorder with it.
    c.remove(*p.mover->GetComponent<Collider>());
    // Several frames pass so that a second exit, or a new enter, would show up in the counts.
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
  // Both exits are checked before any step runs, so the disabling call itself has to deliver them.
  mover->SetEnabled(false);
  EXPECT_EQ(p.zone->exits, 1) << "delivered at once";
  EXPECT_EQ(p.mover->exits, 1) << "the disabled collider's own object hears it too";
  mover->SetEnabled(true);
  // Enabling alone starts no contact; the enter comes with this step.
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 2);
  EXPECT_EQ(p.mover->enters, 2);
}

TEST(PhysicsTrigger, HookDisablingItsOwnColliderOnEnterKeepsEachSideInOrder) {
  std::vector<std::string> log;  // outlives the runtime, which reports exits as it tears down
  Runtime rt;
  Pair p = MakePair(rt, 0.5f);
  p.zone->log = p.mover->log = &log;
  // The zone switches its collider off inside its own enter hook, before the mover has heard its
  // enter. The log must still show both enters ahead of both exits, so that no object hears an
  // exit for a contact it was not told about.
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

  // The bounds are read straight after this without a step, so they have to follow the transform
  // directly.
  zone->transform().SetLocalScale(Vec3(2, 1, 3));
  EXPECT_FLOAT_EQ(zone->bounds().extents.x, 3) << "radius scales with the larger of x and z";
  EXPECT_FLOAT_EQ(zone->bounds().extents.z, 3);
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 1);
  zone->transform().SetLocalScale(Vec3(1));
  Frames(rt);
  EXPECT_EQ(p.zone->exits, 1);
}

// A collider lying still reuses its last fit once its body has turned static; each edit still
// reaches physics: its own fields, its transform's scale and a parent's move.
struct LyingEdit {
  const char* what;
  bool box;
  // The first edit brings the zone into contact with the probe, the second takes it out again.
  std::function<void(Collider&)> grow, shrink;
};

// The probe's near edge is at 3.2 - 0.5 = 2.7. The zone reaches 1 at first; growing takes it to 3
// by radius, box size or scale, and to 2.5 + 1 = 3.5 by centre or parent. Each edit therefore
// starts a contact, and its reverse ends it.
TEST(PhysicsTrigger, ALongStillColliderFollowsEditsOfItsFieldsAndItsParents) {
  auto sphere = [](Collider& c) -> SphereCollider& { return static_cast<SphereCollider&>(c); };
  auto box = [](Collider& c) -> BoxCollider& { return static_cast<BoxCollider&>(c); };
  // Dereferencing the parent is valid because every zone below is placed under a holder object.
  auto holder = [](Collider& c) -> Transform& { return *c.transform().parent(); };
  const LyingEdit cases[] = {
      {"radius", false, [&](Collider& c) { sphere(c).radius = 3; },
       [&](Collider& c) { sphere(c).radius = 1; }},
      {"centre", false, [](Collider& c) { c.center = Vec3(2.5f, 0, 0); },
       [](Collider& c) { c.center = Vec3(0); }},
      {"box size", true, [&](Collider& c) { box(c).size = Vec3(6, 1, 6); },
       [&](Collider& c) { box(c).size = Vec3(2, 1, 2); }},
      {"own scale", false, [](Collider& c) { c.transform().SetLocalScale(Vec3(3)); },
       [](Collider& c) { c.transform().SetLocalScale(Vec3(1)); }},
      {"parent's move", false, [&](Collider& c) { holder(c).SetPosition(Vec3(2.5f, 0, 0)); },
       [&](Collider& c) { holder(c).SetPosition(Vec3(0)); }},
  };
  for (const LyingEdit& e : cases) {
    SCOPED_TRACE(e.what);
    Runtime rt;
    GameObject* parent = rt.scene().CreateGameObject("holder");
    GameObject* go = rt.scene().CreateGameObject("zone");
    go->transform().SetParent(&parent->transform());
    Collider* zone = nullptr;
    if (e.box)
      zone = go->AddComponent<BoxCollider>();
    else
      zone = go->AddComponent<SphereCollider>();
    if (e.box)
      box(*zone).size = Vec3(2, 1, 2);
    else
      sphere(*zone).radius = 1;
    zone->isTrigger = true;
    auto* zoneHears = go->AddComponent<TriggerRecorder>();
    AddSphere(rt, "probe", Vec3(3.2f, 0, 0), 0.5f);
    Frames(rt, 90);  // both lie still long enough for their bodies to turn static
    // With no contact so far, the enter counted after growing can only come from that edit.
    ASSERT_EQ(zoneHears->enters, 0);

    e.grow(*zone);
    Frames(rt, 2);
    EXPECT_EQ(zoneHears->enters, 1);
    e.shrink(*zone);
    Frames(rt, 2);
    EXPECT_EQ(zoneHears->exits, 1);
  }
}

// The ship carries the rigidbody and the hull below it the collider, so the hooks must reach both
// objects, while the zone on the other side still hears a single contact.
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
  // The hull's centre is at 5 - 1 = 4, just 0.4 past this zone's edge, so the hull's own radius
  // closes the gap.
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0), 3.6f, true);
  auto* zoneEars = zone->gameObject().AddComponent<TriggerRecorder>();
  EXPECT_EQ(hullCollider->attachedRigidbody(), ship->GetComponent<Rigidbody>());
  EXPECT_EQ(World().bodyCount(), 2) << "the hull is a fixture of the ship's body";

  Frames(rt, 2);
  EXPECT_EQ(hullEars->enters, 1);
  EXPECT_EQ(shipEars->enters, 1);
  EXPECT_EQ(zoneEars->enters, 1) << "one pair, however many objects hear it";
  // Only the parent is moved; the hull goes along to x = 19 and leaves the zone.
  ship->transform().SetPosition(Vec3(20, 0, 0));
  Frames(rt, 2);
  EXPECT_EQ(hullEars->exits, 1);
  EXPECT_EQ(shipEars->exits, 1);
  EXPECT_EQ(zoneEars->exits, 1);
}

// Adding the rigidbody moves the collider onto another body, and disabling it moves the collider
// back. The overlap itself never ends, so neither change may be reported as an exit followed by a
// new enter.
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
  // The two still overlap, so becoming a trigger again counts as a new contact and gives a second
  // enter.
  zone->isTrigger = true;
  Frames(rt);
  EXPECT_EQ(p.zone->enters, 2);
}

}  // namespace
