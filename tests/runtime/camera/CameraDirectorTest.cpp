// Director: choosing the follow camera by priority and recency, and blending between them.
#include <gtest/gtest.h>

#include "CameraRigKit.h"

namespace {

using CameraDirectorTest = CameraRigFixture;

TEST_F(CameraDirectorTest, HighestPriorityWinsAndTheLatestEnabledBreaksTies) {
  // With no blend time a change of camera is complete in the frame that picks it.
  director->defaultBlend = 0;
  Transform& ship = MakeTarget();
  FollowCamera* a = MakeFollow(&ship, 10, "a");
  FollowCamera* b = MakeFollow(&ship, 10, "b");
  FollowCamera* low = MakeFollow(&ship, 1, "low");
  Run(1);
  EXPECT_EQ(director->activeCamera(), b) << "same priority: the one enabled last";
  // Switching off and on again makes this the latest enabled, which is what settles a tie at
  // priority 10.
  a->SetEnabled(false);
  a->SetEnabled(true);
  Run(1);
  EXPECT_EQ(director->activeCamera(), a);
  // Wins the tie back without touching the priority number or the enabled state.
  b->MoveToTopOfPriority();
  Run(1);
  EXPECT_EQ(director->activeCamera(), b);
  low->priority = 11;
  Run(1);
  EXPECT_EQ(director->activeCamera(), low);
  // A camera drops out of the choice when its object is inactive just as when the component is
  // disabled; with none left the active camera is null.
  low->gameObject().SetActive(false);
  a->SetEnabled(false);
  b->SetEnabled(false);
  Run(1);
  EXPECT_EQ(director->activeCamera(), nullptr);
}

// Each tick is a quarter of the one-second blend, but the tick that starts it still shows progress
// 0. The next ones show 0.25 and 0.5, and two more finish it.
TEST_F(CameraDirectorTest, BlendIsHalfwayAtHalfTheBlendTime) {
  director->defaultBlend = 1;
  Transform& left = MakeTarget(Vec3(0), "left");
  Transform& right = MakeTarget(Vec3(20, 0, 0), "right");
  MakeFollow(&left, 10, "a");
  FollowCamera* b = MakeFollow(&right, 5, "b");
  b->fieldOfView = 40;
  Run(1, 0.25);
  EXPECT_FALSE(director->isBlending()) << "the first camera is cut to, not blended";
  const Vec3 fromPos = cam->transform().position();
  EXPECT_NEAR(fromPos.x, 0, 1e-4f);
  b->priority = 20;
  Run(1, 0.25);
  EXPECT_TRUE(director->isBlending());
  EXPECT_EQ(director->activeCamera(), b);
  EXPECT_NEAR(cam->transform().position().x, 0, 1e-4f) << "a blend starts from the old view";
  Run(1, 0.25);
  const float quarter = cam->transform().position().x;
  EXPECT_GT(quarter, 0.5f);
  // A linear blend would be at 20 * 0.25 = 5 by now.
  EXPECT_LT(quarter, 5) << "ease in: slower than linear at the start";
  Run(1, 0.25);
  EXPECT_NEAR(cam->transform().position().x, 10, 1e-3f) << "halfway at half the blend time";
  // Midway between the first camera's default of 60 and this one's 40.
  EXPECT_NEAR(cam->fieldOfView, 50, 1e-3f);
  EXPECT_NEAR(director->blendProgress(), 0.5f, 1e-6f);
  Run(2, 0.25);
  EXPECT_FALSE(director->isBlending());
  EXPECT_NEAR(cam->transform().position().x, 20, 1e-4f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_NEAR(glm::distance(cam->transform().position(), b->state().position), 0, 1e-4f);
}

TEST_F(CameraDirectorTest, BlendFollowsTheOutgoingCameraWhileItStillMoves) {
  director->defaultBlend = 1;
  Transform& ship = MakeTarget(Vec3(0), "ship");
  Transform& planet = MakeTarget(Vec3(0, 0, 40), "planet");
  MakeFollow(&ship, 10, "ship cam");
  FollowCamera* planetCam = MakeFollow(&planet, 5, "planet cam");
  Run(1, 0.25);
  planetCam->priority = 20;
  Run(1, 0.25);
  // One tick has started the blend at 0, so the two that follow bring it to one half, with the
  // outgoing side already at its new place.
  ship.SetPosition(Vec3(-40, 0, 0));  // the outgoing camera's target moves mid-blend
  Run(2, 0.25);
  const Vec3 expected = 0.5f * (Vec3(-40, 0, 0) + Vec3(0, 0, 40));
  // Both cameras share the same angles and stand 30 units from their targets, so 30 units along
  // the blended view lies the point halfway between the two targets, here (-20, 0, 20).
  const Vec3 lookAt = cam->transform().position() + cam->transform().forward() * 30.0f;
  EXPECT_NEAR(glm::distance(lookAt, expected), 0, 1e-3f);
}

TEST_F(CameraDirectorTest, ZeroBlendCutsAndAChangeMidBlendStartsFromTheCurrentView) {
  Transform& t0 = MakeTarget(Vec3(0), "t0");
  Transform& t1 = MakeTarget(Vec3(20, 0, 0), "t1");
  Transform& t2 = MakeTarget(Vec3(40, 0, 0), "t2");
  FollowCamera* c0 = MakeFollow(&t0, 10, "c0");
  FollowCamera* c1 = MakeFollow(&t1, 5, "c1");
  FollowCamera* c2 = MakeFollow(&t2, 1, "c2");
  director->defaultBlend = 0;
  Run(1, 0.25);
  c1->priority = 20;
  Run(1, 0.25);
  EXPECT_NEAR(cam->transform().position().x, 20, 1e-4f) << "no blend time: a cut";
  EXPECT_FALSE(director->isBlending());
  director->defaultBlend = 1;
  c0->priority = 30;
  // The three ticks show 0, 0.25 and 0.5 of the way from x = 20 to x = 0.
  Run(3, 0.25);  // halfway back to c0: x = 10
  EXPECT_NEAR(cam->transform().position().x, 10, 1e-3f);
  c2->priority = 40;
  // The first tick of the new blend is at progress 0, so it shows its starting view. That has to
  // be the half-blended one at 10, not either camera's own place at 0 or 20.
  Run(1, 0.25);
  EXPECT_NEAR(cam->transform().position().x, 10, 1e-3f) << "the new blend starts where it was";
  Run(4, 0.25);
  EXPECT_NEAR(cam->transform().position().x, 40, 1e-4f);
}

}  // namespace
