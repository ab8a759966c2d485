// Collider geometry (bounds, closest point), rigidbody attachment and field loading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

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

namespace {

// A hull's sphere three levels down, the way an enemy is built: root, hull, sphere's object.
struct PlainChain {
  Runtime rt;
  Transform* root;
  Transform* mid;
  SphereCollider* sphere;
  PlainChain() {
    root = &rt.scene().CreateGameObject("root")->transform();
    mid = &rt.scene().CreateGameObject("mid", root)->transform();
    GameObject* leaf = rt.scene().CreateGameObject("leaf", mid);
    sphere = leaf->AddComponent<SphereCollider>();
    sphere->radius = 0.75f;
  }
};

}  // namespace

TEST(PhysicsCollider, APlainSphereHasItsWorldShapesCentreAndRadiusWithoutMatrices) {
  PlainChain chain;
  Transform* levels[] = {chain.root, chain.mid, &chain.sphere->transform()};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-500, 500), angle(-720, 720), size(-3, 3);
  std::uniform_int_distribution<int> pick(0, 4);
  // Zeros of both signs and whole figures turn up often, as in authored poses.
  auto figure = [&](float any) {
    const int p = pick(rng);
    return p == 0 ? 0.0f : p == 1 ? -0.0f : p == 2 ? std::round(any) : any;
  };
  for (int i = 0; i < 5000; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    chain.root->SetLocalPosition(Vec3(figure(coord(rng)), figure(coord(rng)), figure(coord(rng))));
    for (Transform* t : levels) {
      Vec3 e(figure(angle(rng)), figure(angle(rng)), figure(angle(rng)));
      if (pick(rng) < 3) e.x = e.z = 0;  // turning about y alone, as hulls do
      t->SetLocalRotation(mathf::Euler(e));
      t->SetLocalScale(Vec3(figure(size(rng)), figure(size(rng)), figure(size(rng))));
    }
    // Below the root, a zero position of either sign.
    chain.mid->SetLocalPosition(Vec3(-0.0f, 0.0f, pick(rng) < 2 ? -0.0f : 0.0f));
    if (i % 3 == 0) (void)chain.mid->localToWorldMatrix();  // a parent's matrix already made
    Vec3 centre;
    float radius = -1;
    ASSERT_TRUE(chain.sphere->PlainWorldCircle(centre, radius));
    const ColliderShape s = chain.sphere->WorldShape();
    EXPECT_TRUE(centre == s.center);
    EXPECT_TRUE(mathf::SameBits(radius, s.radius));
  }
}

TEST(PhysicsCollider, ASphereOffItsParentsOriginOrWithOutsizedFiguresIsNotPlain) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (*change)(PlainChain&, float, float);
  };
  const Case cases[] = {
      {"centre offset", [](PlainChain& c, float, float) { c.sphere->center = Vec3(0, 0, 1); }},
      {"middle level moved",
       [](PlainChain& c, float, float) { c.mid->SetLocalPosition(Vec3(0.5f, 0, 0)); }},
      {"root not finite",
       [](PlainChain& c, float i, float) { c.root->SetLocalPosition(Vec3(i, 0, 0)); }},
      {"scale not a number",
       [](PlainChain& c, float, float n) { c.mid->SetLocalScale(Vec3(1, n, 1)); }},
      {"scale outsized", [](PlainChain& c, float, float) { c.root->SetLocalScale(Vec3(1e7f)); }},
      {"rotation outsized",
       [](PlainChain& c, float, float) { c.mid->SetLocalRotation(Quat(3, 0, 0, 0)); }},
      {"too deep",
       [](PlainChain& c, float, float) {
         Transform* top = &c.rt.scene().CreateGameObject("top")->transform();
         Transform* next = &c.rt.scene().CreateGameObject("next", top)->transform();
         c.root->SetParent(next, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlainChain chain;
    c.change(chain, inf, nan);
    Vec3 centre(7);
    float radius = 7;
    EXPECT_FALSE(chain.sphere->PlainWorldCircle(centre, radius));
    EXPECT_TRUE(centre == Vec3(7));
    EXPECT_EQ(radius, 7);
  }
  PlainChain plain;  // the same chain untouched is plain
  Vec3 centre;
  float radius;
  EXPECT_TRUE(plain.sphere->PlainWorldCircle(centre, radius));
}
