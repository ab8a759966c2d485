// Follow camera framing: centring, depth, distance, look-ahead and damping, seen through the
// rendering camera the director drives.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>
#include "CameraRigKit.h"

namespace {

using FollowCameraTest = CameraRigFixture;

TEST_F(FollowCameraTest, TheTargetSitsAtTheCentreOfTheView) {
  Transform& ship = MakeTarget(Vec3(3, 0, -7));
  FollowCamera* f = MakeFollow(&ship);
  f->cameraDistance = 25;
  Run(1);
  // Viewport coordinates run from 0 to 1 across the screen, so 0.5 is the centre; z is the depth
  // in front of the camera.
  Vec3 v = View(ship.position());
  EXPECT_NEAR(v.x, 0.5f, 1e-5f);
  EXPECT_NEAR(v.y, 0.5f, 1e-5f);
  EXPECT_NEAR(v.z, 25, 1e-3f) << "depth is the camera distance";
  // Camera right is world +x (yaw 0), so every point with the target's x is on the centre column.
  const Vec3 column[] = {{3, 0, 5}, {3, 0, -20}, {3, 4, -7}};
  for (const Vec3& p : column) EXPECT_NEAR(View(p).x, 0.5f, 1e-5f) << p.z;
  EXPECT_GT(View(Vec3(3, 0, 0)).y, 0.5f) << "further along +z is higher up the screen";
  EXPECT_GT(View(Vec3(5, 0, -7)).x, 0.5f) << "+x is to the right";
}

TEST_F(FollowCameraTest, PointsBehindTheCameraHaveNoPositiveDepth) {
  Transform& ship = MakeTarget();
  MakeFollow(&ship);
  Run(1);
  const Transform& eye = cam->transform();
  EXPECT_LE(View(eye.position() - eye.forward() * 5.0f).z, 0);
  // Only just behind the camera's plane and well to the side: the sign of the depth must hold even
  // where the distance to the plane is tiny.
  EXPECT_LE(View(eye.position() - eye.forward() * 0.01f + eye.right() * 3.0f).z, 0);
  EXPECT_NEAR(View(eye.position()).z, 0, 1e-4f);
}

TEST_F(FollowCameraTest, PitchLooksDownAtTheAuthoredAngle) {
  Transform& ship = MakeTarget();
  FollowCamera* f = MakeFollow(&ship);
  f->pitch = 50;
  f->cameraDistance = 20;
  Run(1);
  const Vec3 eye = cam->transform().position();
  // The camera sits on a circle of radius 20 around the target: at 50 degrees it is 20 * sin 50 =
  // 15.3 up and 20 * cos 50 = 12.9 back.
  EXPECT_NEAR(eye.y, 20 * std::sin(50 * mathf::DEG2RAD), 1e-3f);
  EXPECT_NEAR(eye.z, -20 * std::cos(50 * mathf::DEG2RAD), 1e-3f) << "behind the target on -z";
  EXPECT_NEAR(eye.x, 0, 1e-4f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, f->fieldOfView);
}

// Look-ahead aims the view at where the target is going, so the target itself trails on the
// opposite side: moving towards +x puts it left of centre. The last case has no look-ahead and
// stays centred at the same speed.
TEST_F(FollowCameraTest, LookAheadPutsAMovingTargetOffCentreAgainstItsMotion) {
  struct Case {
    Vec3 velocity;
    float lookahead;
    int xSide, ySide;  // -1 below/left of centre, 0 centred, +1 above/right
  };
  const Case cases[] = {
      {{6, 0, 0}, 0.5f, -1, 0}, {{-6, 0, 0}, 0.5f, 1, 0}, {{0, 0, 6}, 0.5f, 0, -1},
      {{0, 0, -6}, 0.5f, 0, 1}, {{6, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh runtime for each case, so no velocity estimate carries over from the one before.
    Runtime local;
    GameObject* go = local.scene().CreateGameObject("cam");
    Camera* camera = go->AddComponent<Camera>();
    go->AddComponent<CameraDirector>();
    Transform& ship = local.scene().CreateGameObject("ship")->transform();
    FollowCamera* f = local.scene().CreateGameObject("vcam")->AddComponent<FollowCamera>();
    f->follow = &ship;
    f->lookaheadTime = c.lookahead;
    // Two seconds of steady motion, long enough for the smoothed velocity to settle on the true
    // one before it is checked. The target moves before the tick, so the camera sees this frame's
    // position.
    for (int i = 0; i < 120; ++i) {
      ship.Translate(c.velocity / 60.0f);
      local.Tick(1.0 / 60);
    }
    Vec3 v = camera->WorldToViewportPoint(ship.position());
    // Anything within 0.001 of the centre counts as centred, so rounding does not pick a side.
    auto side = [](float x) { return x < 0.5f - 1e-3f ? -1 : (x > 0.5f + 1e-3f ? 1 : 0); };
    EXPECT_EQ(side(v.x), c.xSide) << "velocity " << c.velocity.x << "," << c.velocity.z;
    EXPECT_EQ(side(v.y), c.ySide) << "velocity " << c.velocity.x << "," << c.velocity.z;
    EXPECT_NEAR(glm::length(f->targetVelocity() - c.velocity), 0, 1e-2f);
  }
}

TEST_F(FollowCameraTest, DistanceAndLookAheadSetHowFarOffCentreTheTargetSits) {
  // Moving right at 4 u/s with 0.5 s of look-ahead: the view centres 2 units ahead, so the
  // target sits 2 units left of centre at the camera distance.
  Transform& ship = MakeTarget();
  FollowCamera* f = MakeFollow(&ship);
  f->lookaheadTime = 0.5f;
  // Without smoothing the velocity is exact after a few frames, so three ticks per distance are
  // enough.
  f->lookaheadSmoothing = 0;
  // Half the view's width at depth 1, from half of a 60 degree vertical field of view; multiplied
  // by the depth it gives the half width there.
  const float halfWidth = std::tan(30 * mathf::DEG2RAD) * cam->aspect();  // per unit depth
  float previousOffset = 0;
  for (float distance : {20.0f, 40.0f}) {
    f->cameraDistance = distance;
    for (int i = 0; i < 3; ++i) {
      ship.Translate(Vec3(4.0f / 60, 0, 0));
      rt.Tick(1.0 / 60);
    }
    Vec3 v = View(ship.position());
    const float offset = 0.5f - v.x;
    // The 2 unit lead as a share of the half width, times 0.5 because half the screen is 0.5 in
    // viewport units. At 16:9 and distance 20 that is 0.5 * 2 / 20.5 = 0.049, and half as much at
    // distance 40.
    EXPECT_NEAR(offset, 0.5f * 2 / (distance * halfWidth), 1e-4f) << distance;
    EXPECT_NEAR(v.z, distance, 1e-3f);
    // Zero marks the first pass, which has nothing to compare with.
    if (previousOffset > 0) {
      EXPECT_NEAR(offset, previousOffset / 2, 1e-4f);
    }
    previousOffset = offset;
  }
  // The distance is still 40 from the last pass, so the lead alone changes, from 2 units to 4.
  f->lookaheadTime = 1;
  ship.Translate(Vec3(4.0f / 60, 0, 0));
  rt.Tick(1.0 / 60);
  EXPECT_NEAR(0.5f - View(ship.position()).x, 2 * previousOffset, 1e-4f)
      << "twice the look-ahead, twice the lead";
}

TEST_F(FollowCameraTest, NoDampingFollowsRigidlyDampingLagsThenSettles) {
  Transform& a = MakeTarget(Vec3(0), "a");
  Transform& b = MakeTarget(Vec3(0), "b");
  // The higher priority puts the rigid camera on screen. The soft one is never shown, so it is
  // measured through its own look-at point instead of the view.
  FollowCamera* rigid = MakeFollow(&a, 10, "rigid");
  FollowCamera* soft = MakeFollow(&b, 5, "soft");
  soft->xDamping = soft->yDamping = soft->zDamping = 1;
  Run(1);
  for (int i = 1; i <= 60; ++i) {
    // A circle of radius 10 once a second: the rigid camera keeps the target dead centre.
    const float ang = 2 * mathf::PI * i / 60.0f;
    a.SetPosition(Vec3(10 * std::cos(ang), 0, 10 * std::sin(ang)));
    b.SetPosition(Vec3(10 * std::cos(ang), 0, 10 * std::sin(ang)));
    rt.Tick(1.0 / 60);
    Vec3 v = View(a.position());
    ASSERT_NEAR(v.x, 0.5f, 1e-4f) << "frame " << i;
    ASSERT_NEAR(v.y, 0.5f, 1e-4f) << "frame " << i;
    ASSERT_NEAR(glm::distance(rigid->lookAtPoint(), a.position()), 0, 1e-4f);
  }
  // Taken while the target is still circling; the lag is the distance between where the soft
  // camera looks and where its target is.
  EXPECT_GT(glm::distance(soft->lookAtPoint(), b.position()), 1) << "damped: lags behind";
  // Once the target stops, 99% of the gap closes within the damping time.
  const float gap = glm::distance(soft->lookAtPoint(), b.position());
  // Sixty frames are one second, the same as the damping time set above, so about 1% of the gap
  // should be left; 0.0101 allows a little rounding on top.
  Run(60);
  EXPECT_LT(glm::distance(soft->lookAtPoint(), b.position()), gap * 0.0101f);
}

TEST_F(FollowCameraTest, CutSnapsAfterATeleport) {
  Transform& ship = MakeTarget();
  FollowCamera* f = MakeFollow(&ship);
  f->xDamping = f->zDamping = 2;
  f->lookaheadTime = 1;
  Run(10);
  // Seen as motion, 500 units in one frame would be 30000 units a second on each axis, and a
  // one-second look-ahead would throw the view far past the ship. Cut is called before the tick
  // that would notice the jump.
  ship.SetPosition(Vec3(500, 0, 500));
  f->Cut();
  Run(1);
  EXPECT_NEAR(glm::distance(f->lookAtPoint(), ship.position()), 0, 1e-4f)
      << "no damping lag and no look-ahead spike from the jump";
}

TEST_F(FollowCameraTest, FieldsLoadFromATemplate) {
  // The keys match the field names, and the numbers all differ from one another, so a value read
  // into the wrong field shows up.
  Json j = Json::parse(R"({"priority": 3, "fieldOfView": 40, "cameraDistance": 55, "pitch": 70,
    "yaw": 10, "lookaheadTime": 0.4, "lookaheadSmoothing": 0.1, "lookaheadIgnoreY": false,
    "xDamping": 0.5, "yDamping": 0.6, "zDamping": 0.7})");
  // No target is needed: the fields are loaded and read back without running a frame.
  FollowCamera* f = MakeFollow(nullptr);
  LoadContext ctx("test.json");
  LoadFields(*f, j, ctx);
  EXPECT_EQ(f->priority, 3);
  EXPECT_FLOAT_EQ(f->fieldOfView, 40);
  EXPECT_FLOAT_EQ(f->cameraDistance, 55);
  EXPECT_FLOAT_EQ(f->pitch, 70);
  EXPECT_FLOAT_EQ(f->yaw, 10);
  EXPECT_FLOAT_EQ(f->lookaheadTime, 0.4f);
  EXPECT_FLOAT_EQ(f->lookaheadSmoothing, 0.1f);
  EXPECT_FALSE(f->lookaheadIgnoreY);
  EXPECT_FLOAT_EQ(f->zDamping, 0.7f);
}

}  // namespace
