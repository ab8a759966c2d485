// Physics costs: one 15-slot sphere query among 1,000 colliders, one physics step with 500
// moving rigidbodies, and a packed crowd pressing on one immovable hull at several solver passes
// (with how deep its circles sink into each other and how much they shake, the figures that
// decide how few passes will do). The shared allocation counter means the query's "allocations"
// counter shows a regression at once: it must read 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
#include "support/AllocationCounter.h"
#include "support/QuietMain.h"

namespace {

constexpr float FIELD = 100;  // colliders are spread over a FIELD x FIELD square

// One collider (with a moving body if asked) at a random place; draws from the runtime's seed.
SphereCollider* Spawn(Runtime& rt, bool withBody) {
  GameObject* go = rt.scene().CreateGameObject("body");
  go->layer = Random::Range(0, 4);
  go->transform().SetPosition(
      Vec3(Random::Range(-FIELD / 2, FIELD / 2), 0, Random::Range(-FIELD / 2, FIELD / 2)));
  if (withBody) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetVelocity(Vec3(Random::Range(-3.0f, 3.0f), 0, Random::Range(-3.0f, 3.0f)));
  }
  auto* c = go->AddComponent<SphereCollider>();
  c->radius = Random::Range(0.3f, 1.0f);
  c->isTrigger = Random::value() < 0.25f;
  return c;
}

void BM_OverlapSphere15Of1000(benchmark::State& state) {
  Runtime rt(RuntimeOptions{.seed = 7});
  for (int i = 0; i < 1000; ++i) Spawn(rt, false);
  rt.Tick(1.0 / 60);
  std::array<Collider*, 15> buffer{};
  long found = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    int n = Physics::OverlapSphere(Vec3(0), 12, buffer.data(), 15, LayerMask{0b0111});
    benchmark::DoNotOptimize(buffer.data());
    found += n;
  }
  state.counters["allocations"] = static_cast<double>(allocations.count());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere15Of1000);

void BM_PhysicsStep500MovingBodies(benchmark::State& state) {
  Runtime rt(RuntimeOptions{.seed = 11});
  for (int i = 0; i < 500; ++i) Spawn(rt, true);
  for (int i = 0; i < 200; ++i) Spawn(rt, false);  // pickups and planets lying about
  PhysicsWorld& world = *rt.Get<PhysicsWorld>();
  for (int i = 0; i < 60; ++i) world.PhysicsStep(1.0f / 60);  // warm the pools
  bench::AllocationScope allocations;
  for (auto _ : state) world.PhysicsStep(1.0f / 60);
  state.counters["allocationsPerStep"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
  state.counters["triggerPairs"] = world.triggerPairCount();
}
BENCHMARK(BM_PhysicsStep500MovingBodies)->Unit(benchmark::kMicrosecond);

// A crowd chasing one point, as the enemies chase the player: each step every body's velocity
// eases toward its top speed aimed at an immovable hull in the middle.
struct Crowd {
  static constexpr int SIZE = 400;
  static constexpr float RADIUS = 1;
  static constexpr float SPEED = 12;   // world units a second
  static constexpr float EASE = 0.2f;  // of the way to the wanted velocity, each step
  std::vector<Rigidbody*> bodies;

  explicit Crowd(Runtime& rt) {
    GameObject* hull = rt.scene().CreateGameObject("hull");
    hull->AddComponent<SphereCollider>()->radius = 2;
    for (int i = 0; i < SIZE; ++i) {
      GameObject* go = rt.scene().CreateGameObject("enemy");
      go->transform().SetPosition(
          Vec3(Random::Range(-30.0f, 30.0f), 0, Random::Range(-30.0f, 30.0f)));
      auto* rb = go->AddComponent<Rigidbody>();
      rb->freezeRotation = true;
      go->AddComponent<SphereCollider>()->radius = RADIUS;
      bodies.push_back(rb);
    }
  }
  void Steer() {
    for (Rigidbody* rb : bodies) {
      Vec3 p = rb->transform().position();
      Vec3 toward = glm::length(p) > 1e-3f ? -p / glm::length(p) * SPEED : Vec3(0);
      rb->SetVelocity(rb->velocity() + (toward - rb->velocity()) * EASE);
    }
  }
  // How deep touching circles sink into each other, as a share of a radius (mean over pairs).
  double Overlap() const {
    double sum = 0;
    long pairs = 0;
    for (size_t i = 0; i < bodies.size(); ++i)
      for (size_t j = i + 1; j < bodies.size(); ++j) {
        float d =
            glm::length(bodies[i]->transform().position() - bodies[j]->transform().position());
        if (d >= 2 * RADIUS) continue;
        sum += (2 * RADIUS - d) / RADIUS;
        ++pairs;
      }
    return pairs ? sum / static_cast<double>(pairs) : 0;
  }
};

// Arguments: velocity passes, position passes, and 1 when the crowd pass keeps the bodies apart
// instead of Box2D's contacts.
void BM_CrowdPush(benchmark::State& state) {
  Runtime rt(RuntimeOptions{.seed = 13});
  Physics::SetSolverIterations(
      {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  Physics::SetCrowdLayers(state.range(2) ? LayerMask::Of(0) : LayerMask{0});
  Crowd crowd(rt);
  PhysicsWorld& world = *rt.Get<PhysicsWorld>();
  auto step = [&] {
    crowd.Steer();
    world.PhysicsStep(1.0f / 60);
  };
  for (int i = 0; i < 600; ++i) step();  // the crowd closes in and packs
  // Measured before the timed steps, so the figures are the same however many run: shaking is
  // the second difference of each body's position a step (world units), in a crowd that hardly
  // moves.
  constexpr int MEASURED = 120;
  double overlap = 0, shake = 0;
  std::vector<Vec3> before(crowd.bodies.size()), last(crowd.bodies.size());
  for (size_t i = 0; i < crowd.bodies.size(); ++i)
    before[i] = last[i] = crowd.bodies[i]->transform().position();
  for (int s = 0; s < MEASURED; ++s) {
    step();
    overlap += crowd.Overlap();
    for (size_t i = 0; i < crowd.bodies.size(); ++i) {
      Vec3 p = crowd.bodies[i]->transform().position();
      if (s > 0) shake += glm::length(p - 2.0f * last[i] + before[i]);
      before[i] = last[i];
      last[i] = p;
    }
  }
  const int contacts = world.contactCount();
  bench::AllocationScope allocations;
  for (auto _ : state) step();
  state.counters["allocationsPerStep"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
  state.counters["overlap"] = overlap / MEASURED;
  state.counters["shake"] =
      shake / static_cast<double>((MEASURED - 1) * static_cast<int>(crowd.bodies.size()));
  state.counters["contacts"] = contacts;
  state.counters["crowdPairs"] = world.crowdPairCount();
}
BENCHMARK(BM_CrowdPush)
    ->Args({8, 3, 0})
    ->Args({4, 3, 0})
    ->Args({2, 3, 0})
    ->Args({1, 3, 0})
    ->Args({8, 2, 0})
    ->Args({2, 2, 0})
    ->Args({2, 1, 0})
    ->Args({8, 3, 1})
    ->Args({2, 3, 1})
    ->Args({2, 2, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunQuietBenchmarks(argc, argv);
}
