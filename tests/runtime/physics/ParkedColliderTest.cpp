// Colliders whose layer meets none of the layers in use are kept out of the crowd's broad phase:
// queries find exactly what they found before, and such a collider comes back (with its trigger
// hooks) as soon as something it meets appears or the table lets it meet again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"

using namespace physicstest;

namespace {

constexpr int APART_LAYER = 5;  // the pickups' part: meets no layer when set apart
constexpr int CROWD_LAYER = 3;
constexpr int ZONE_LAYER = 4;

void SetApart(int layer, bool apart = true) {
  for (int other = 0; other < 32; ++other) Physics::IgnoreLayerCollision(layer, other, apart);
}

struct Scatter {
  std::vector<Collider*> colliders;
};

// The same seeded scatter of spheres and boxes on two layers, some of them triggers.
Scatter MakeScatter(Runtime& rt) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-20, 20), size(0.2f, 2), turn(0, 360);
  Scatter s;
  for (int i = 0; i < 120; ++i) {
    const int layer = i % 3 == 0 ? CROWD_LAYER : APART_LAYER;
    const Vec3 p(at(rng), 0, at(rng));
    const std::string name = "c" + std::to_string(i);
    if (i % 4 == 1) {
      BoxCollider* b = AddBox(rt, name, p, Vec3(size(rng), 1, size(rng)), turn(rng), i % 5 == 0);
      b->gameObject().layer = layer;
      s.colliders.push_back(b);
    } else {
      s.colliders.push_back(AddSphere(rt, name, p, size(rng), i % 5 == 0, layer));
    }
  }
  return s;
}

// What every query of a seeded set finds, by name (sphere finds sorted: their order may differ).
std::vector<std::string> Answers(Scatter& s, Runtime& rt) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> at(-22, 22), radius(0, 6), angle(0, 6.2832f);
  std::vector<std::string> out;
  const LayerMask masks[] = {Physics::ALL_LAYERS, LayerMask::Of(APART_LAYER),
                             LayerMask::Of(CROWD_LAYER), LayerMask::Of(ZONE_LAYER)};
  for (int round = 0; round < 3; ++round) {
    for (int q = 0; q < 150; ++q) {
      const Vec3 c(at(rng), 0, at(rng));
      const LayerMask mask = masks[q % 4];
      const auto triggers =
          q % 2 ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
      std::array<Collider*, 128> found{};
      const int n = Physics::OverlapSphere(c, radius(rng), found, mask, triggers);
      std::vector<std::string> names;
      for (int i = 0; i < n; ++i) names.push_back(found[static_cast<size_t>(i)]->name());
      std::sort(names.begin(), names.end());
      std::string line = "overlap";
      for (const std::string& name : names) line += " " + name;
      out.push_back(line);
      const float a = angle(rng);
      RaycastHit hit;
      if (Physics::Raycast(c, Vec3(std::cos(a), 0, std::sin(a)), hit, 30, mask, triggers))
        out.push_back("ray " + hit.collider->name() + " " + std::to_string(hit.distance));
      else
        out.push_back("ray none");
    }
    // Some of them move, between steps and without a step.
    for (size_t i = 0; i < s.colliders.size(); i += 7)
      s.colliders[i]->transform().Translate(Vec3(1.5f, 0, -0.75f));
    if (round == 0)
      Frames(rt);
    else
      Physics::SyncTransforms();
  }
  return out;
}

TEST(PhysicsParkedColliders, QueriesFindWhatTheyFoundInOneWorld) {
  std::vector<std::string> answers[2];
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "set apart" : "meeting");
    Runtime rt;
    if (apart) SetApart(APART_LAYER);
    Scatter s = MakeScatter(rt);
    Frames(rt);
    EXPECT_EQ(World().parkedCount(), apart ? 80 : 0);
    EXPECT_EQ(World().bodyCount(), 120);
    answers[apart] = Answers(s, rt);
  }
  ASSERT_EQ(answers[0].size(), answers[1].size());
  for (size_t i = 0; i < answers[0].size(); ++i) EXPECT_EQ(answers[1][i], answers[0][i]) << i;
  EXPECT_GT(std::count_if(answers[0].begin(), answers[0].end(),
                          [](const std::string& a) { return a.size() > 12; }),
            100)
      << "the queries find something";
}

// A ray first crosses a parked collider, then one of the crowd's, and the other way round.
TEST(PhysicsParkedColliders, ARayKeepsTheNearerHitOfBothWorlds) {
  Runtime rt;
  SetApart(APART_LAYER);
  SphereCollider* parked = AddSphere(rt, "parked", Vec3(4, 0, 0), 0.5f, false, APART_LAYER);
  SphereCollider* crowd = AddSphere(rt, "crowd", Vec3(8, 0, 0), 0.5f, false, CROWD_LAYER);
  Frames(rt);
  ASSERT_EQ(World().parkedCount(), 1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider, parked);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4);
  ASSERT_TRUE(Physics::Raycast(Vec3(12, 0, 0), Vec3(-1, 0, 0), hit));
  EXPECT_EQ(hit.collider, crowd);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4);
}

struct Pickup {
  TriggerRecorder* pickup;
  SphereCollider* collider;
};

// A trigger on the apart layer, after a step.
Pickup MakePickup(Runtime& rt) {
  SphereCollider* c = AddSphere(rt, "pickup", Vec3(0), 0.5f, true, APART_LAYER);
  auto* r = c->gameObject().AddComponent<TriggerRecorder>();
  Frames(rt);
  return {r, c};
}

TEST(PhysicsParkedColliders, AColliderItMeetsArrivingBringsItBackWithItsHooks) {
  struct Case {
    const char* what;
    int zoneLayer;
    bool meets;
  };
  const Case cases[] = {
      {"a layer it meets", ZONE_LAYER, true},
      {"a layer outside the table, which meets every layer", 40, true},
      {"a layer it does not meet", CROWD_LAYER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    SetApart(APART_LAYER);
    Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER, false);
    Pickup p = MakePickup(rt);
    ASSERT_EQ(World().parkedCount(), 1);
    SphereCollider* zone = AddSphere(rt, "zone", Vec3(0.5f, 0, 0), 1, false, c.zoneLayer);
    Frames(rt, 2);
    EXPECT_EQ(World().parkedCount(), c.meets ? 0 : 1);
    EXPECT_EQ(p.pickup->enters, c.meets ? 1 : 0);
    zone->SetEnabled(false);
    EXPECT_EQ(p.pickup->exits, c.meets ? 1 : 0);
    Frames(rt);
    EXPECT_EQ(World().parkedCount(), 1) << "parked again once nothing it meets is left";
  }
}

TEST(PhysicsParkedColliders, TheTableSettingItApartEndsItsPairsAndLettingItMeetStartsThem) {
  Runtime rt;
  SetApart(APART_LAYER);
  Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER, false);
  SphereCollider* zone = AddSphere(rt, "zone", Vec3(0.5f, 0, 0), 1, false, ZONE_LAYER);
  auto* zoneHooks = zone->gameObject().AddComponent<TriggerRecorder>();
  Pickup p = MakePickup(rt);
  ASSERT_EQ(World().parkedCount(), 0) << "it meets the zone";
  Frames(rt);
  ASSERT_EQ(p.pickup->enters, 1);
  Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER);
  Frames(rt);
  EXPECT_EQ(World().parkedCount(), 1);
  EXPECT_EQ(p.pickup->exits, 1);
  EXPECT_EQ(zoneHooks->exits, 1);
  EXPECT_EQ(World().triggerPairCount(), 0);
  Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER, false);
  Frames(rt);
  EXPECT_EQ(World().parkedCount(), 0);
  EXPECT_EQ(p.pickup->enters, 2);
  EXPECT_EQ(zoneHooks->enters, 2);
  // Its own layer changed to one that meets: back, and found by queries all along.
  Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER);
  Frames(rt);
  ASSERT_EQ(World().parkedCount(), 1);
  p.collider->gameObject().layer = CROWD_LAYER;
  Collider* found[2];
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 0.1f, found, 2, LayerMask::Of(CROWD_LAYER)), 1);
  Frames(rt);
  EXPECT_EQ(World().parkedCount(), 0);
  EXPECT_EQ(p.pickup->enters, 3);
}

// The zone turns static after it has kept still a while; whichever step the pickup is set
// apart in, their pair ends.
TEST(PhysicsParkedColliders, APairEndsWhenItsPartnerSettlesAsItIsSetApart) {
  for (int frames = 20; frames <= 40; ++frames) {
    SCOPED_TRACE(frames);
    Runtime rt;
    SetApart(APART_LAYER);
    Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER, false);
    Pickup p = MakePickup(rt);
    AddSphere(rt, "zone", Vec3(0.5f, 0, 0), 1, true, ZONE_LAYER);
    Frames(rt, frames);
    ASSERT_EQ(p.pickup->enters, 1);
    Physics::IgnoreLayerCollision(APART_LAYER, ZONE_LAYER);
    Frames(rt, 2);
    EXPECT_EQ(p.pickup->exits, 1);
    EXPECT_EQ(World().triggerPairCount(), 0);
  }
}

}  // namespace
