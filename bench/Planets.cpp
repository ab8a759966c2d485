// The planet field's recurring costs with 20 planets among 1,000 other colliders: one range
// check (every 0.3 s of play) and one placement test (up to 32 per spawned planet). Both must
// read 0 allocations.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "planets/HealingPlanet.h"
#include "planets/PlanetManager.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/physics/SphereCollider.h"
#include "support/AllocationCounter.h"
#include "support/QuietMain.h"

namespace {

constexpr float FIELD = 400;  // planets and other colliders lie in a FIELD x FIELD square

std::unique_ptr<Template> PlanetTemplate() {
  return Template::FromJson(Json::parse(R"({ "name": "Planet", "layer": 4, "components": [
      { "type": "HealingPlanet", "model": "Model", "planet": "Model",
        "rotationB": [0, 360, 0] },
      { "type": "SphereCollider", "isTrigger": true, "radius": 7 } ],
    "children": [ { "name": "Model" } ] })"),
                            "Planet");
}

// A scene with a player at the origin, a camera looking down at it, a manager holding 20
// planets, and 1,000 pickups and shots lying about (a quarter of them triggers).
struct Field {
  Runtime rt{RuntimeOptions{.seed = 3}};
  std::unique_ptr<Template> planet = PlanetTemplate();
  PlanetManager* manager = nullptr;

  Field() {
    Scene& s = rt.scene();
    s.CreateGameObject("Game")->AddComponent<Game>();
    s.CreateGameObject("Timers")->AddComponent<TimerManager>();
    s.CreateGameObject("Player")->AddComponent<Player>();
    GameObject* view = s.CreateGameObject("Camera");
    view->transform().SetPositionAndRotation({0, 38, -26}, mathf::Euler(56, 0, 0));
    Camera* camera = view->AddComponent<Camera>();
    GameObject* rig = s.CreateGameObject("Cam");
    rig->SetActive(false);
    rig->AddComponent<Cam>()->vtCamera = camera;
    rig->SetActive(true);
    GameObject* m = s.CreateGameObject("Planets");
    m->SetActive(false);
    manager = m->AddComponent<PlanetManager>();
    manager->planets.push_back({planet.get(), 1});
    manager->rangePlanetDisapear = 1e6f;  // nothing leaves: the steady state of the field
    m->SetActive(true);
    for (int i = 0; i < 20; ++i)
      Instantiate(*planet, RandomPoint(), mathf::IDENTITY, &m->transform());
    for (int i = 0; i < 1000; ++i) {
      GameObject* go = s.CreateGameObject("Other");
      go->transform().SetPosition(RandomPoint());
      auto* c = go->AddComponent<SphereCollider>();
      c->radius = Random::Range(0.3f, 1.5f);
      c->isTrigger = Random::value() < 0.25f;
    }
    for (int i = 0; i < 5; ++i) rt.Tick(1.0 / 60);
  }
  static Vec3 RandomPoint() {
    return {Random::Range(-FIELD / 2, FIELD / 2), 0, Random::Range(-FIELD / 2, FIELD / 2)};
  }
};

void BM_RangeCheck20Planets(benchmark::State& state) {
  Field field;
  bench::AllocationScope allocations;
  for (auto _ : state) field.manager->CheckRangePlanets();
  state.counters["allocations"] = static_cast<double>(allocations.count());
  state.counters["planets"] = static_cast<double>(field.manager->currentPlanets().size());
}
BENCHMARK(BM_RangeCheck20Planets);

void BM_PlacementTest20PlanetsAmong1000Colliders(benchmark::State& state) {
  Field field;
  std::vector<Vec3> candidates;
  for (int i = 0; i < 256; ++i) candidates.push_back(Field::RandomPoint());
  size_t next = 0;
  long accepted = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    accepted += field.manager->PositionPlanetIsPossible(candidates[next]);
    next = (next + 1) & 255;
  }
  state.counters["allocations"] = static_cast<double>(allocations.count());
  state.counters["accepted"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlacementTest20PlanetsAmong1000Colliders);

}  // namespace

int main(int argc, char** argv) {
  return RunQuietBenchmarks(argc, argv);
}
