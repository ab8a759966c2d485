// The crowd pass: hulls on a crowd layer push each other apart without Box2D contacts, stop
// closing in, keep no push in their velocity, repeat exactly, and leave every other pair (a
// hull against the player's, a kinematic one, another layer) to Box2D.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

constexpr int CROWD = 3;
constexpr int OTHER = 4;

struct CrowdLayers {
  explicit CrowdLayers(LayerMask layers) { Physics::SetCrowdLayers(layers); }
  ~CrowdLayers() { Physics::SetCrowdLayers({0}); }
};

Rigidbody* AddHull(Runtime& rt, const Vec3& position, int layer = CROWD, float radius = 0.75f) {
  SphereCollider* c = AddSphere(rt, "hull", position, radius, false, layer);
  auto* rb = c->gameObject().AddComponent<Rigidbody>();
  rb->freezeRotation = true;
  return rb;
}

float Gap(const Rigidbody* a, const Rigidbody* b) {
  return glm::length(a->transform().position() - b->transform().position());
}

TEST(PhysicsCrowdPush, OverlappingHullsPartWithoutAContactAndKeepNoPushInTheirVelocity) {
  Runtime rt;
  CrowdLayers crowd(LayerMask::Of(CROWD));
  Rigidbody* a = AddHull(rt, Vec3(0));
  Rigidbody* b = AddHull(rt, Vec3(1, 0, 0));  // 0.5 into each other
  Frames(rt, 60);
  EXPECT_EQ(World().contactCount(), 0);
  EXPECT_NEAR(Gap(a, b), 1.5f, 0.01f) << "apart to within Box2D's slop";
  EXPECT_LT(Gap(a, b), 1.5f + 1e-3f) << "pushed apart, not thrown";
  // The push moved them; what is left of it in their velocities is nothing.
  EXPECT_LT(glm::length(a->velocity()), 1e-4f);
  EXPECT_LT(glm::length(b->velocity()), 1e-4f);
  EXPECT_NEAR(a->transform().position().x + b->transform().position().x, 1, 1e-4)
      << "equal masses share the push";
}

TEST(PhysicsCrowdPush, HullsDrivenAtEachOtherStopClosingAsBox2DContactsWould) {
  struct Case {
    const char* what;
    LayerMask crowd;
  };
  for (const Case& c : {Case{"crowd pass", LayerMask::Of(CROWD)}, Case{"Box2D", {0}}}) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    CrowdLayers crowd(c.crowd);
    Rigidbody* a = AddHull(rt, Vec3(-3, 0, 0));
    Rigidbody* b = AddHull(rt, Vec3(3, 0, 0));
    float closest = 10;
    for (int frame = 0; frame < 120; ++frame) {
      a->SetVelocity(Vec3(6, 0, 0));
      b->SetVelocity(Vec3(-6, 0, 0));
      Frames(rt);
      closest = std::min(closest, Gap(a, b));
    }
    EXPECT_EQ(World().contactCount() > 0, c.crowd.value == 0);
    // Each step brings them 0.2 closer; the passes keep the overlap below that.
    EXPECT_GT(closest, 1.5f - 0.2f);
    EXPECT_LT(Gap(a, b), 1.5f);
    EXPECT_NEAR(a->transform().position().x, -b->transform().position().x, 1e-4);
  }
}

// A packed crowd pressed toward a point, as enemies chase the player: hulls sink into each
// other by a small share of a radius, and the same start gives the same poses bit for bit.
std::vector<Vec3> PressCrowd(float& overlap) {
  Runtime rt(RuntimeOptions{.seed = 5});
  CrowdLayers crowd(LayerMask::Of(CROWD));
  std::vector<Rigidbody*> hulls;
  for (int i = 0; i < 60; ++i)
    hulls.push_back(
        AddHull(rt, Vec3(Random::Range(-10.0f, 10.0f), 0, Random::Range(-10.0f, 10.0f))));
  for (int frame = 0; frame < 240; ++frame) {
    for (Rigidbody* rb : hulls) {
      Vec3 p = rb->transform().position();
      rb->SetVelocity(glm::length(p) > 0.1f ? -p / glm::length(p) * 6.0f : Vec3(0));
    }
    Frames(rt);
  }
  overlap = 0;
  std::vector<Vec3> poses;
  for (size_t i = 0; i < hulls.size(); ++i) {
    poses.push_back(hulls[i]->transform().position());
    for (size_t j = i + 1; j < hulls.size(); ++j)
      overlap = std::max(overlap, 1.5f - Gap(hulls[i], hulls[j]));
  }
  EXPECT_EQ(World().contactCount(), 0);
  EXPECT_EQ(World().crowdMemberCount(), 60);
  return poses;
}

TEST(PhysicsCrowdPush, PressedCrowdSinksLittleAndRepeatsExactly) {
  float overlap = 0, again = 0;
  const std::vector<Vec3> first = PressCrowd(overlap);
  const std::vector<Vec3> second = PressCrowd(again);
  EXPECT_LT(overlap, 0.25f * 0.75f) << "deepest overlap, world units";
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST(PhysicsCrowdPush, PairsWithAnyoneOutsideTheCrowdStayBox2DContacts) {
  Runtime rt;
  CrowdLayers crowd(LayerMask::Of(CROWD));
  Rigidbody* hull = AddHull(rt, Vec3(0));
  Rigidbody* player = AddHull(rt, Vec3(1, 0, 0), OTHER);
  Rigidbody* kinematic = AddHull(rt, Vec3(-1, 0, 0));
  kinematic->isKinematic = true;
  Frames(rt);
  EXPECT_EQ(World().contactCount(), 2) << "hull-player and hull-kinematic";
  Frames(rt, 60);
  EXPECT_GT(Gap(hull, player), 1.49f);
  EXPECT_GT(Gap(hull, kinematic), 1.49f);
  EXPECT_NEAR(kinematic->transform().position().x, -1, 1e-5) << "a kinematic body is not pushed";
}

TEST(PhysicsCrowdPush, JoiningAndLeavingTheCrowdMovesThePairBetweenBox2DAndThePass) {
  Runtime rt;
  CrowdLayers crowd(LayerMask::Of(CROWD));
  Rigidbody* a = AddHull(rt, Vec3(0));
  Rigidbody* b = AddHull(rt, Vec3(1.4f, 0, 0), OTHER);
  Frames(rt);
  EXPECT_EQ(World().contactCount(), 1);
  b->gameObject().layer = CROWD;
  Frames(rt);
  EXPECT_EQ(World().contactCount(), 0);
  EXPECT_EQ(World().crowdPairCount(), 1);
  Physics::SetCrowdLayers({0});
  Frames(rt);
  EXPECT_EQ(World().contactCount(), 1) << "back to Box2D with the crowd layers gone";
  Physics::SetCrowdLayers(LayerMask::Of(CROWD));
  a->isKinematic = true;
  Frames(rt);
  EXPECT_EQ(World().contactCount(), 1) << "a kinematic hull is no member";
  a->isKinematic = false;
  a->gameObject().AddComponent<BoxCollider>()->size = Vec3(0.2f);  // a second fixture
  Frames(rt);
  EXPECT_GE(World().contactCount(), 1) << "a hull of two fixtures is no member";
  EXPECT_EQ(World().crowdMemberCount(), 1) << "only the other hull";
}

}  // namespace
