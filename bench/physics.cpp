// Physics costs: one 15-slot sphere query among 1,000 colliders, and one physics step with 500
// moving rigidbodies. The shared allocation counter means the query's "allocations" counter
// shows a regression at once: it must read 0.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
  return RunQuietBenchmarks(argc, argv);
}
