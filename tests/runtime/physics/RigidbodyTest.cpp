// Rigidbodies: velocity, force modes, time scale, moves by code, contacts and frozen rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

// Steps rigidbodies through whole frames of 1/60 s and compares their velocity and position with
// values worked out by hand. AddBody adds the Rigidbody to an object that already has a sphere
// collider, which then joins the new body. Tests set fields, velocities or forces first, call
// Frames to step the world and then read the result back. Motion stays in the x-z plane, while the
// height remains whatever the transform holds.
Rigidbody* AddBody(Runtime& rt, const Vec3& position, float radius = 0.5f) {
  SphereCollider* c = AddSphere(rt, "body", position, radius);
  return c->gameObject().AddComponent<Rigidbody>();
}

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// In the plane the change is (3, 4), a speed of 5, so 30 frames or half a second move the body by
// (1.5, 2).
TEST(PhysicsRigidbody, VelocityChangeMovesFiveUnitsPerSecondOfGameTime) {
  Runtime rt;
  Rigidbody* rb = AddBody(rt, Vec3(0, 2, 0));
  rb->AddForce(Vec3(3, 7, 4), ForceMode::VelocityChange);  // y is not part of the plane
  ExpectNear(rb->velocity(), Vec3(3, 0, 4));

  Frames(rt, 30);
  ExpectNear(rb->transform().position(), Vec3(1.5f, 2, 2));
  Frames(rt, 30);
  ExpectNear(rb->transform().position(), Vec3(3, 2, 4));
  EXPECT_NEAR(glm::length(rb->velocity()), 5, 1e-4);

  // At scale 0 the body must stand still yet keep its velocity: once the scale is back at 1,
  // another second adds the same (3, 4) again.
  Time::SetTimeScale(0);
  Frames(rt, 120);
  ExpectNear(rb->transform().position(), Vec3(3, 2, 4), 1e-5f);
  Time::SetTimeScale(1);
  Frames(rt, 60);
  ExpectNear(rb->transform().position(), Vec3(6, 2, 8));
}

TEST(PhysicsRigidbody, FixedStepFollowsTheScaledStepLength) {
  Runtime rt;
  Rigidbody* rb = AddBody(rt, Vec3(0));
  rb->SetVelocity(Vec3(1, 0, 0));
  // A manager doubling game speed doubles the fixed step with it: same steps per real second.
  Time::SetTimeScale(2);
  Time::SetFixedDeltaTime(2.0f / 60);
  uint64_t before = World().stepCount();
  // A frame of 1/60 s at double speed is 2/60 s of game time, exactly one fixed step. Sixty of
  // them make 2 s, hence x = 2 at one unit a second.
  Frames(rt, 60);
  EXPECT_EQ(World().stepCount() - before, 60u);
  EXPECT_NEAR(rb->transform().position().x, 2, 1e-3);
}

struct ForceCase {
  const char* what;
  ForceMode mode;
  bool everyStep;  // applied before each of 60 steps, or once
  bool kinematic;
  float speedAfterOneSecond;
};

// Force and impulse are divided by the mass, giving 2 / 2 = 1, while acceleration and velocity
// change ignore it and give 2.
TEST(PhysicsRigidbody, ForceModesUseTheMassAsTheyShould) {
  // A push of 2 along x on a body of 2 kg.
  const ForceCase cases[] = {
      {"force for a second", ForceMode::Force, true, false, 1},
      {"acceleration for a second", ForceMode::Acceleration, true, false, 2},
      {"impulse once", ForceMode::Impulse, false, false, 1},
      {"velocity change once", ForceMode::VelocityChange, false, false, 2},
      {"kinematic ignores forces", ForceMode::VelocityChange, false, true, 0},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Rigidbody* rb = AddBody(rt, Vec3(0));
    rb->mass = 2;
    rb->isKinematic = c.kinematic;
    for (int i = 0; i < 60; ++i) {
      // A force or acceleration acts for one step only, so it is applied again before each: 60
      // steps of 1/60 s add up to one full second of push.
      if (c.everyStep || i == 0) rb->AddForce(Vec3(2, 0, 0), c.mode);
      Frames(rt);
    }
    EXPECT_NEAR(rb->velocity().x, c.speedAfterOneSecond, 1e-3);
  }
}

// That leaves about 3.71 of the 10, not the 3.68 of a smooth exponential decay, so the expected
// value depends on the step length.
TEST(PhysicsRigidbody, DragSlowsTheBodyDown) {
  Runtime rt;
  Rigidbody* rb = AddBody(rt, Vec3(0));
  rb->drag = 1;
  rb->SetVelocity(Vec3(0, 0, 10));
  Frames(rt, 60);
  // Each step keeps 1 / (1 + step × drag) of the speed.
  EXPECT_NEAR(rb->velocity().z, 10 * std::pow(1 / (1 + 1 / 60.0), 60), 1e-3);
}

TEST(PhysicsRigidbody, TransformMovedByCodeTeleportsTheBodyAndKeepsItsVelocity) {
  Runtime rt;
  Rigidbody* rb = AddBody(rt, Vec3(0));
  rb->SetVelocity(Vec3(6, 0, 0));
  Frames(rt);
  // The next step starts from the new place and still adds 6 / 60 = 0.1 on x.
  rb->transform().SetPosition(Vec3(-20, 1, 10));
  Frames(rt);
  ExpectNear(rb->transform().position(), Vec3(-20 + 0.1f, 1, 10));
  ExpectNear(rb->velocity(), Vec3(6, 0, 0));

  // The height of 99 is dropped, and position() shows the move before any step has run.
  rb->MovePosition(Vec3(3, 99, 3));
  ExpectNear(rb->position(), Vec3(3, 1, 3));
  Frames(rt);
  ExpectNear(rb->transform().position(), Vec3(3.1f, 1, 3));  // y stays the transform's
}

// Unhindered, the body would be at x = 10 after two seconds. The wall's face is at 4.5, so a
// sphere of radius 0.5 has to stop with its centre near 4.
TEST(PhysicsRigidbody, SolidObstacleWithoutABodyStopsItAndStaysPut) {
  Runtime rt;
  BoxCollider* wall = AddBox(rt, "wall", Vec3(5, 0, 0), Vec3(1, 1, 10));
  Rigidbody* rb = AddBody(rt, Vec3(0));
  rb->SetVelocity(Vec3(5, 0, 0));
  Frames(rt, 120);
  EXPECT_LT(rb->transform().position().x, 4.5f - 0.5f + 0.05f) << "rests against the wall";
  ExpectNear(wall->transform().position(), Vec3(5, 0, 0), 1e-6f);
  EXPECT_LT(rb->velocity().x, 0.5f);
}

// The surfaces meet when the ball's centre is at 3 - 1 - 0.5 = 1.5; without the wall it would
// reach 6.
TEST(PhysicsRigidbody, KinematicBodyIsNotPushedByContacts) {
  Runtime rt;
  Rigidbody* wall = AddBody(rt, Vec3(3, 0, 0), 1);
  wall->isKinematic = true;
  Rigidbody* ball = AddBody(rt, Vec3(0));
  ball->SetVelocity(Vec3(4, 0, 0));
  Frames(rt, 90);
  EXPECT_NEAR(wall->transform().position().x, 3, 1e-3);
  EXPECT_LT(ball->transform().position().x, 1.55f);
}

struct SpinCase {
  const char* what;
  bool freeze;
  bool turns;
};

TEST(PhysicsRigidbody, FrozenRotationKeepsTheYawThroughAGlancingHit) {
  const SpinCase cases[] = {{"free", false, true}, {"frozen", true, false}};
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    // The post covers z from 0.1 to 1.1 and the crate -0.5 to 0.5, so they meet on one side of the
    // crate only and the hit tends to turn it.
    AddSphere(rt, "post", Vec3(3, 0, 0.6f), 0.5f);
    BoxCollider* box = AddBox(rt, "crate", Vec3(0), Vec3(1));
    auto* rb = box->gameObject().AddComponent<Rigidbody>();
    rb->freezeRotation = c.freeze;
    rb->SetVelocity(Vec3(4, 0, 0));
    Frames(rt, 60);
    // The shortest angle from 0 is taken, so a small turn the other way, read as 355 degrees,
    // counts as 5.
    float yaw = std::fabs(mathf::DeltaAngle(0, box->transform().eulerAngles().y));
    if (c.turns)
      EXPECT_GT(yaw, 1);
    else
      EXPECT_LT(yaw, 1e-3);
  }
}

// The body count stays at 1 throughout: the collider shares the rigidbody's body while that is
// enabled and has one of its own otherwise. The velocity must survive that change in both
// directions.
TEST(PhysicsRigidbody, VelocityIsKeptWhileDisabledAndBodiesAreReleased) {
  Runtime rt;
  Rigidbody* rb = AddBody(rt, Vec3(0));
  EXPECT_EQ(World().bodyCount(), 1) << "the collider joined the rigidbody's body";
  rb->SetVelocity(Vec3(1, 0, 2));
  rb->SetEnabled(false);
  EXPECT_EQ(World().bodyCount(), 1) << "the collider follows its transform again";
  Frames(rt, 10);
  ExpectNear(rb->transform().position(), Vec3(0));
  rb->SetEnabled(true);
  ExpectNear(rb->velocity(), Vec3(1, 0, 2));
  // With the object gone, its body, collider and rigidbody must all have left the world's counts
  // after one frame.
  Destroy(&rb->gameObject());
  Frames(rt);
  EXPECT_EQ(World().bodyCount(), 0);
  EXPECT_EQ(World().colliderCount(), 0);
  EXPECT_EQ(World().rigidbodyCount(), 0);
}

}  // namespace
