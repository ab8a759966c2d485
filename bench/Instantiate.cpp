// Instantiating and destroying a small template (a shot: root, two children, a collider and
// renderers), as a steady stream of shots and pickups does. The allocation counter shows what a
// warm cycle still costs the heap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "support/AllocationCounter.h"

static void BM_InstantiateDestroyShot(benchmark::State& state) {
  Runtime rt;
  auto shot = Template::FromJson(nlohmann::json::parse(R"({
    "name": "Shot",
    "components": [ { "type": "SphereCollider", "radius": 0.3, "isTrigger": true } ],
    "children": [
      { "name": "Core", "components": [ { "type": "ShapeRenderer", "kind": "Circle", "radius": 0.2 } ] },
      { "name": "Trail", "components": [ { "type": "ShapeRenderer", "kind": "Line" } ] } ] })"),
                                 "Shot");
  // Warm the pools.
  for (int i = 0; i < 64; ++i) Destroy(Instantiate(*shot));
  rt.Tick(1.0 / 60);
  long before = bench::Allocations();
  long cycles = 0;
  for (auto _ : state) {
    GameObject* go = Instantiate(*shot);
    Destroy(go);
    rt.Tick(1.0 / 60);
    ++cycles;
  }
  state.counters["allocationsPerCycle"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(cycles);
}
BENCHMARK(BM_InstantiateDestroyShot);

BENCHMARK_MAIN();
