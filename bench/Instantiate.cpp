// Instantiating and destroying templates, as a game's streams of shots, pickups and enemies do.
// The allocation counters show what a warm cycle still costs the heap (0 is the goal):
//   BM_InstantiateDestroyShot  a small template (a shot: root, two children, a collider and
//                              renderers) made and removed
//   BM_CrowdChurn              a crowd of hulls of three kinds, lists of different lengths,
//                              animator parameters set and effects hung under them while they
//                              live; each cycle removes one at random and makes one of a random
//                              kind, so the count of each kind wanders
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "runtime/anim/Animator.h"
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

namespace {
// A hull of `points` outline points, `clips` animator clips and `parts` children.
std::unique_ptr<Template> Hull(int points, int clips, int parts) {
  nlohmann::json outline = nlohmann::json::array();
  for (int i = 0; i < points; ++i) outline.push_back({i % 2 ? 1.0 : -1.0, 0.5 * i});
  nlohmann::json anim = nlohmann::json::array();
  for (int i = 0; i < clips; ++i)
    anim.push_back({{"parameter", i % 2 ? "Firing" : "Moving"},
                    {"target", "."},
                    {"property", "LocalScale"},
                    {"offset", {0.1, 0.1, 0.1}},
                    {"duration", 0.2}});
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < parts; ++i) children.push_back({{"name", "Part" + std::to_string(i)}});
  nlohmann::json hull = {{"name", "Hull" + std::to_string(points)},
                         {"components",
                          {{{"type", "ShapeRenderer"}, {"kind", "Polygon"}, {"points", outline}},
                           {{"type", "Animator"}, {"clips", anim}}}},
                         {"children", children}};
  return Template::FromJson(hull, "Hull" + std::to_string(points));
}
}  // namespace

static void BM_CrowdChurn(benchmark::State& state) {
  constexpr int CROWD = 300;
  constexpr int EFFECTS = 3;  // hung under a hull while it lives
  Runtime rt;
  std::vector<std::unique_ptr<Template>> kinds;
  kinds.push_back(Hull(3, 1, 2));
  kinds.push_back(Hull(5, 2, 4));
  kinds.push_back(Hull(7, 3, 6));
  std::mt19937 draw(16);
  auto make = [&]() {
    GameObject* go = Instantiate(*kinds[draw() % kinds.size()]);
    go->GetComponent<Animator>()->SetBool("Firing", true);
    for (int i = 0; i < EFFECTS; ++i) rt.scene().CreateGameObject("Effect", &go->transform());
    return go;
  };
  std::vector<GameObject*> crowd;
  for (int i = 0; i < CROWD; ++i) crowd.push_back(make());
  // Spare shells, as a game keeps once its crowd stands (the stress driver's spareObjects):
  // the object count wanders with the kinds drawn, and each new peak would need a fresh one.
  rt.scene().ReserveShells(CROWD);
  rt.scene().ReserveShells(CROWD / 4, 16);  // the largest kind, with its effects
  auto cycle = [&]() {
    GameObject*& victim = crowd[draw() % crowd.size()];
    Destroy(victim);
    victim = make();
    rt.Tick(1.0 / 60);
  };
  // Warm the pools as a game's first minutes would.
  for (int i = 0; i < 20 * CROWD; ++i) cycle();
  // With STARWAKE_TRAP_ALLOCATIONS set, an allocation in a measured cycle stops a debugger there.
  const bool trap = std::getenv("STARWAKE_TRAP_ALLOCATIONS") != nullptr;
  long before = bench::Allocations();
  long cycles = 0;
  for (auto _ : state) {
    allocations::SetTrap(trap);
    cycle();
    allocations::SetTrap(false);
    ++cycles;
  }
  state.counters["allocationsPerCycle"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(cycles);
  state.counters["objects"] = static_cast<double>(rt.scene().objectCount());
}
BENCHMARK(BM_CrowdChurn);

BENCHMARK_MAIN();
