// Collider geometry (bounds, closest point), rigidbody attachment and field loading.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

struct BoundsCase {
  const char* what;
  bool box;
  Vec3 position, scale, center;
  float yaw;
  Vec3 wantCenter, wantExtents;
};

TEST(PhysicsCollider, BoundsFollowPositionScaleCentreAndYaw) {
  // Sphere radius 0.5; box size (2, 1, 4).
  const BoundsCase cases[] = {
      {"sphere", false, Vec3(2, 0, 3), Vec3(1), Vec3(0), 0, Vec3(2, 0, 3), Vec3(0.5f)},
      {"sphere scaled", false, Vec3(0), Vec3(2, 1, 3), Vec3(0), 0, Vec3(0), Vec3(1.5f)},
      {"sphere with a centre", false, Vec3(1, 0, 0), Vec3(2), Vec3(0, 1, 1), 0, Vec3(1, 2, 2),
       Vec3(1)},
      {"box", true, Vec3(0, 1, 0), Vec3(1), Vec3(0), 0, Vec3(0, 1, 0), Vec3(1, 0.5f, 2)},
      {"box turned 90", true, Vec3(0), Vec3(1), Vec3(0), 90, Vec3(0), Vec3(2, 0.5f, 1)},
      {"box turned 45", true, Vec3(0), Vec3(1), Vec3(0), 45, Vec3(0),
       Vec3(3 / std::sqrt(2.0f), 0.5f, 3 / std::sqrt(2.0f))},
      {"box scaled", true, Vec3(0), Vec3(2, 4, 0.5f), Vec3(0), 0, Vec3(0), Vec3(2, 2, 1)},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Collider* col;
    if (c.box) {
      col = AddBox(rt, "box", c.position, Vec3(2, 1, 4), c.yaw);
    } else {
      col = AddSphere(rt, "sphere", c.position, 0.5f);
      col->transform().SetEulerAngles(Vec3(0, c.yaw, 0));
    }
    col->center = c.center;
    col->transform().SetLocalScale(c.scale);
    Bounds b = col->bounds();
    ExpectNear(b.center, c.wantCenter);
    ExpectNear(b.extents, c.wantExtents);
    EXPECT_TRUE(b.Contains(c.wantCenter + c.wantExtents * 0.999f));
    EXPECT_FALSE(b.Contains(c.wantCenter + c.wantExtents * 1.01f));
    ExpectNear(b.min(), c.wantCenter - c.wantExtents);
  }
}

struct ClosestCase {
  const char* what;
  bool box;
  Vec3 point, want;
};

TEST(PhysicsCollider, ClosestPointLiesOnTheShapeOrIsThePointInside) {
  // Sphere radius 1 at the origin; box size (2, 2, 2) turned 90 degrees at the origin.
  const ClosestCase cases[] = {
      {"sphere, outside", false, Vec3(3, 0, 4), Vec3(0.6f, 0, 0.8f)},
      {"sphere, above: height clamped", false, Vec3(0, 5, 2), Vec3(0, 1, 1)},
      {"sphere, inside", false, Vec3(0.2f, 0.1f, -0.3f), Vec3(0.2f, 0.1f, -0.3f)},
      {"box, off a face", true, Vec3(5, 0, 0.5f), Vec3(1, 0, 0.5f)},
      {"box, off a corner", true, Vec3(3, -4, -3), Vec3(1, -1, -1)},
      {"box, inside", true, Vec3(0.5f, 0.5f, -0.5f), Vec3(0.5f, 0.5f, -0.5f)},
  };
  for (const ClosestCase& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    Collider* col = c.box ? static_cast<Collider*>(AddBox(rt, "box", Vec3(0), Vec3(2), 90))
                          : AddSphere(rt, "sphere", Vec3(0), 1);
    ExpectNear(col->ClosestPoint(c.point), c.want);
  }
}

TEST(PhysicsCollider, AttachedRigidbodyIsTheNearestEnabledOneAbove) {
  Runtime rt;
  GameObject* root = rt.scene().CreateGameObject("root");
  auto* rootBody = root->AddComponent<Rigidbody>();
  GameObject* child = rt.scene().CreateGameObject("child", &root->transform());
  auto* childCollider = child->AddComponent<BoxCollider>();
  GameObject* loose = rt.scene().CreateGameObject("loose");
  auto* looseCollider = loose->AddComponent<SphereCollider>();
  EXPECT_EQ(childCollider->attachedRigidbody(), rootBody);
  EXPECT_EQ(looseCollider->attachedRigidbody(), nullptr);

  auto* childBody = child->AddComponent<Rigidbody>();
  EXPECT_EQ(childCollider->attachedRigidbody(), childBody);
  childBody->SetEnabled(false);
  EXPECT_EQ(childCollider->attachedRigidbody(), rootBody);
  rootBody->SetEnabled(false);
  EXPECT_EQ(childCollider->attachedRigidbody(), nullptr);
  EXPECT_EQ(World().bodyCount(), 2) << "each collider follows its own transform";
}

TEST(PhysicsCollider, FieldsLoadFromJsonAndCopy) {
  Runtime rt;
  GameObject* go = rt.scene().CreateGameObject("loaded");
  go->SetActive(false);
  auto* sphere = go->AddComponent<SphereCollider>();
  auto* box = go->AddComponent<BoxCollider>();
  auto* rb = go->AddComponent<Rigidbody>();
  LoadContext ctx("test.json");
  LoadFields(*sphere, Json::parse(R"({"radius": 2.5, "center": [1, 0, 2], "isTrigger": true})"),
             ctx);
  LoadFields(*box, Json::parse(R"({"size": [3, 1, 5]})"), ctx);
  LoadFields(*rb, Json::parse(R"({"mass": 4, "drag": 0.5, "freezeRotation": true,
                                   "isKinematic": true})"),
             ctx);
  EXPECT_FLOAT_EQ(sphere->radius, 2.5f);
  EXPECT_EQ(sphere->center, Vec3(1, 0, 2));
  EXPECT_TRUE(sphere->isTrigger);
  EXPECT_EQ(box->size, Vec3(3, 1, 5));
  EXPECT_FLOAT_EQ(rb->mass, 4);
  EXPECT_FLOAT_EQ(rb->drag, 0.5f);
  EXPECT_TRUE(rb->freezeRotation);
  EXPECT_TRUE(rb->isKinematic);

  GameObject* other = rt.scene().CreateGameObject("copy");
  auto* copy = other->AddComponent<SphereCollider>();
  CloneContext clone;
  CopyFields(*copy, *sphere, clone);
  EXPECT_FLOAT_EQ(copy->radius, 2.5f);
  EXPECT_TRUE(copy->isTrigger);
}

}  // namespace
