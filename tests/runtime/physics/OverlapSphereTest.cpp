// Sphere-overlap and ray queries: capacity, layer masks, enabled flags, triggers, exact shapes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

// Runs sphere-overlap and ray queries against small scenes and compares the colliders returned
// with answers worked out from their positions and sizes. Most of the cases sit in tables, and
// each row builds its own Runtime, changes one thing and queries. Shape and position come from
// what physics last took in, by a step or by SyncTransforms, while layer, enabled and trigger
// flags count as they stand when the query runs. Distances are measured in the x-z plane, so
// height plays no part in an overlap.
TEST(PhysicsOverlapSphere, FifteenSlotsWithTwentyInRangeReturnFifteenDistinctOnes) {
  Runtime rt;
  std::set<Collider*> inRange;
  // Twenty spheres 0.314 rad apart go almost once round a circle of radius 2. Each spans 1.5 to
  // 2.5 from the origin, well inside the query radius of 3.
  for (int i = 0; i < 20; ++i) {
    float a = i * 0.314f;
    inRange.insert(AddSphere(rt, "near", Vec3(std::cos(a) * 2, 0, std::sin(a) * 2), 0.5f));
  }
  AddSphere(rt, "far", Vec3(50, 0, 0), 0.5f);

  std::array<Collider*, 16> buffer{};
  // The array's own address serves as a marker: no collider can live at it, and it is only
  // compared, never dereferenced.
  Collider* sentinel = reinterpret_cast<Collider*>(&buffer);
  buffer[15] = sentinel;
  // The capacity passed is one less than the array's real size, so a write one slot too far would
  // land on the marker instead of outside the array.
  int n = Physics::OverlapSphere(Vec3(0), 3, buffer.data(), 15);
  ASSERT_EQ(n, 15);
  // A set drops duplicates, so it holds 15 entries only if the 15 slots filled are all different.
  std::set<Collider*> seen(buffer.begin(), buffer.begin() + n);
  EXPECT_EQ(seen.size(), 15u) << "no collider twice";
  for (Collider* c : seen) EXPECT_TRUE(inRange.count(c));
  EXPECT_EQ(buffer[15], sentinel) << "nothing written past the capacity";

  std::array<Collider*, 32> big{};
  // With room for 32 the count is limited by the scene alone: the twenty near spheres, without the
  // one at x = 50.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 3, big), 20);
  // A capacity of 0 gives 0, not the number of colliders in range.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vec3(0), 3, big.data(), 0), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), -1, big), 0);
}

// One row: setup edits the target after a step, then the query runs with this mask and trigger
// mode, and found tells whether the target must be returned.
struct FilterCase {
  const char* what;
  std::function<void(SphereCollider&)> setup;
  LayerMask mask;
  QueryTriggerInteraction triggers;
  bool found;
};

// The target spans x from 0.5 to 1.5 and the query reaches 1 from the origin, so they overlap in
// every row and a miss can only come from the filters. No step or sync comes between setup and
// query, so the flags have to be honoured as they are at that moment.
TEST(PhysicsOverlapSphere, ReturnsOnlyEnabledCollidersOfTheMaskedLayers) {
  const FilterCase cases[] = {
      {"layer in mask", [](SphereCollider& c) { c.gameObject().layer = 5; }, LayerMask::Of(5),
       QueryTriggerInteraction::UseGlobal, true},
      {"layer masked out", [](SphereCollider& c) { c.gameObject().layer = 5; },
       LayerMask{~(1u << 5)}, QueryTriggerInteraction::UseGlobal, false},
      {"layer above Box2D's 16 bits", [](SphereCollider& c) { c.gameObject().layer = 31; },
       LayerMask::Of(31), QueryTriggerInteraction::UseGlobal, true},
      {"layer changed after the last step", [](SphereCollider& c) { c.gameObject().layer = 3; },
       LayerMask::Of(0), QueryTriggerInteraction::UseGlobal, false},
      {"disabled collider", [](SphereCollider& c) { c.SetEnabled(false); }, Physics::ALL_LAYERS,
       QueryTriggerInteraction::Collide, false},
      {"inactive object", [](SphereCollider& c) { c.gameObject().SetActive(false); },
       Physics::ALL_LAYERS, QueryTriggerInteraction::Collide, false},
      {"re-enabled collider",
       [](SphereCollider& c) {
         // Off and on again with no step between: the collider must be found at once, not from the
         // next step on.
         c.SetEnabled(false);
         c.SetEnabled(true);
       },
       Physics::ALL_LAYERS, QueryTriggerInteraction::Collide, true},
      {"trigger, ignoring triggers", [](SphereCollider& c) { c.isTrigger = true; },
       Physics::ALL_LAYERS, QueryTriggerInteraction::Ignore, false},
      {"trigger, colliding with triggers", [](SphereCollider& c) { c.isTrigger = true; },
       Physics::ALL_LAYERS, QueryTriggerInteraction::Collide, true},
      {"trigger, global default", [](SphereCollider& c) { c.isTrigger = true; },
       Physics::ALL_LAYERS, QueryTriggerInteraction::UseGlobal, true},
      {"trigger, global switched off",
       [](SphereCollider& c) {
         // UseGlobal takes its answer from this switch; the row above expects the same trigger to
         // be found while the switch is untouched.
         c.isTrigger = true;
         Physics::SetQueriesHitTriggers(false);
       },
       Physics::ALL_LAYERS, QueryTriggerInteraction::UseGlobal, false},
      {"solid, ignoring triggers", [](SphereCollider&) {}, Physics::ALL_LAYERS,
       QueryTriggerInteraction::Ignore, true},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    SphereCollider* target = AddSphere(rt, "target", Vec3(1, 0, 0), 0.5f);
    Frames(rt);
    c.setup(*target);
    std::array<Collider*, 4> buffer{};
    int n = Physics::OverlapSphere(Vec3(0), 1, buffer, c.mask, c.triggers);
    EXPECT_EQ(n, c.found ? 1 : 0);
    if (n == 1) {
      EXPECT_EQ(buffer[0], target);
    }
  }
}

// One row: the target's shape and scale, and the circle asked for. The yaw is used for boxes only.
struct ShapeCase {
  const char* what;
  bool box;
  float yaw;
  Vec3 scale;
  Vec3 queryCenter;
  float queryRadius;
  bool found;
};

// The misses lie close to the shape on purpose. The corner (1, 1) is 0.71 from (1.5, 1.5), so
// radius 0.6 misses it and 0.75 reaches it. The box turned by 45 degrees has corners at 1.41 on
// the axes, but along the diagonal its face is only 1 away: (1.2, 1.2) lies 1.70 out, leaving a
// gap of 0.70 that radius 0.6 does not close, although that point is inside the bounding box.
TEST(PhysicsOverlapSphere, TestsTheExactShapeNotItsBoundingBox) {
  // Targets at the origin: a sphere of radius 1, or a 2 x 2 box.
  const ShapeCase cases[] = {
      {"sphere, touching", false, 0, Vec3(1), Vec3(3, 0, 0), 2.0f, true},
      {"sphere, just apart", false, 0, Vec3(1), Vec3(3, 0, 0), 1.99f, false},
      {"sphere, height ignored", false, 0, Vec3(1), Vec3(0, 40, 1.5f), 1.0f, true},
      {"sphere scaled by the larger of x and z", false, 0, Vec3(1, 1, 3), Vec3(3.9f, 0, 0), 1.0f,
       true},
      {"box, query inside", true, 0, Vec3(1), Vec3(0.2f, 0, -0.3f), 0.05f, true},
      {"box, near a face", true, 0, Vec3(1), Vec3(1.5f, 0, 0), 0.55f, true},
      {"box, off a corner inside its bounding box", true, 0, Vec3(1), Vec3(1.5f, 0, 1.5f), 0.6f,
       false},
      {"box, reaching the corner", true, 0, Vec3(1), Vec3(1.5f, 0, 1.5f), 0.75f, true},
      {"box turned 45 degrees, its corner on x", true, 45, Vec3(1), Vec3(1.35f, 0, 0), 0.01f, true},
      {"box turned 45 degrees, off its face", true, 45, Vec3(1), Vec3(1.2f, 0, 1.2f), 0.6f, false},
      {"box scaled on x", true, 0, Vec3(3, 1, 1), Vec3(3.2f, 0, 0), 0.25f, true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    // The two branches give unrelated pointer types, so one is cast to the base class for the
    // conditional to compile.
    Collider* target = c.box ? static_cast<Collider*>(AddBox(rt, "box", Vec3(0), Vec3(2), c.yaw))
                             : AddSphere(rt, "sphere", Vec3(0), 1);
    // The scale changes after the builder's own sync, so the frame below is what brings it to
    // physics.
    target->transform().SetLocalScale(c.scale);
    Frames(rt);
    std::array<Collider*, 2> buffer{};
    EXPECT_EQ(Physics::OverlapSphere(c.queryCenter, c.queryRadius, buffer), c.found ? 1 : 0);
  }
}

TEST(PhysicsOverlapSphere, SeesTransformMovesAfterTheNextStepOrASync) {
  Runtime rt;
  SphereCollider* c = AddSphere(rt, "mover", Vec3(0), 0.5f);
  Frames(rt);
  // From here the transform and physics disagree until the sync: the first query still finds the
  // sphere at the origin, the later ones only at x = 10.
  c->transform().SetPosition(Vec3(10, 0, 0));
  std::array<Collider*, 2> buffer{};
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, buffer), 1) << "still where the last step saw it";
  Physics::SyncTransforms();
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1, buffer), 0);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(10, 0, 0), 1, buffer), 1);
}

// Layer 4 holds a collider at the origin and a disabled one at (20, 0, 0) when a case starts.
struct ReachScene {
  Runtime& rt;
  SphereCollider* mover;
  SphereCollider* parked;
};
struct ReachCase {
  const char* what;
  // Brings a collider of layer 4 to (20, 0, 0), where none was at the last query.
  std::function<void(ReachScene&)> change;
};

// Each row queries the empty spot first and changes the scene afterwards, so nothing remembered
// from that first query may hide a collider that has come there since.
TEST(PhysicsOverlapSphere, AFewCollidersOfALayerAreFoundWhereverTheyCameToSince) {
  constexpr int LAYER = 4;
  const Vec3 there(20, 0, 0);
  const ReachCase cases[] = {
      {"a collider added",
       [&](ReachScene& s) { AddSphere(s.rt, "new", there, 0.5f, false, LAYER); }},
      {"a collider moved and synced",
       [&](ReachScene& s) {
         // No step follows in this row, so the sync alone must make the move visible to the
         // queries.
         s.mover->transform().SetPosition(there);
         Physics::SyncTransforms();
       }},
      {"a collider's object moved into the layer",
       [&](ReachScene& s) { AddSphere(s.rt, "other", there, 0.5f)->gameObject().layer = LAYER; }},
      {"a collider enabled again", [&](ReachScene& s) { s.parked->SetEnabled(true); }},
      {"a rigidbody's step carrying it there",
       [&](ReachScene& s) {
         // One unit a step: within what Box2D lets a body travel in one.
         s.mover->gameObject().AddComponent<Rigidbody>()->SetVelocity(Vec3(60, 0, 0));
         // 60 units a second for 20 steps of 1/60 s is 20 units, from the origin to exactly x =
         // 20.
         Frames(s.rt, 20);
       }},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    ReachScene scene{rt, AddSphere(rt, "mover", Vec3(0), 0.5f, false, LAYER),
                     AddSphere(rt, "parked", there, 0.5f, false, LAYER)};
    // It already stands at the spot queried, so it has to be off before the first query, which
    // expects nothing there.
    scene.parked->SetEnabled(false);
    Frames(rt);
    std::array<Collider*, 2> buffer{};
    const LayerMask mask = LayerMask::Of(LAYER);
    ASSERT_EQ(Physics::OverlapSphere(there, 1, buffer, mask), 0) << "nothing there yet";
    c.change(scene);
    EXPECT_EQ(Physics::OverlapSphere(there, 1, buffer, mask), 1);
    // Query radius 1 plus sphere radius 0.5 reach 1.5. A hit at 1.45 and a miss at 1.55 pin the
    // collider's edge to its new place, not merely somewhere near it.
    EXPECT_EQ(Physics::OverlapSphere(there + Vec3(1.45f, 0, 0), 1, buffer, mask), 1);
    EXPECT_EQ(Physics::OverlapSphere(there + Vec3(1.55f, 0, 0), 1, buffer, mask), 0);
  }
}

// Along the x axis the trigger spans 1.5 to 2.5, the near box 4 to 6 and the far box 9 to 11, so
// each query's filters decide which one is hit first.
TEST(PhysicsRaycast, HitsTheNearestEnabledColliderOfTheMask) {
  Runtime rt;
  BoxCollider* nearBox = AddBox(rt, "near", Vec3(5, 0, 0), Vec3(2));
  nearBox->gameObject().layer = 2;
  BoxCollider* farBox = AddBox(rt, "far", Vec3(10, 0, 0), Vec3(2));
  AddSphere(rt, "trigger", Vec3(2, 0, 0), 0.5f, true);
  Frames(rt);

  RaycastHit hit;
  // The ray starts at height 1 while the boxes are centred at 0: the hit is found in the plane,
  // and its point keeps the ray's height.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(1, 0, 0), hit, 100, Physics::ALL_LAYERS,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, nearBox);
  EXPECT_NEAR(hit.distance, 4, 1e-4);
  EXPECT_NEAR(hit.point.x, 4, 1e-4);
  EXPECT_FLOAT_EQ(hit.point.y, 1);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5);

  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 100, LayerMask::Of(0),
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, farBox) << "layer 2 is masked out";
  // Without a mask or trigger mode the query also meets triggers, so the sphere comes before both
  // boxes.
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider->name(), "trigger");
  // The ray ends at 3.5, short of the near box's face at 4, and the trigger that lies in reach is
  // ignored.
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit, 3.5f, Physics::ALL_LAYERS,
                                QueryTriggerInteraction::Ignore));
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 1, 0), hit)) << "no direction in the plane";
}

}  // namespace
