// Fight costs: a detector's scan among 1,000 colliders, one projectile's frame of flight and
// hit sweep, one three-shot volley (with the frame that recycles it), and a whole fight frame
// with 200 enemies and 1,000 projectiles in flight. The allocation counters must read 0 once
// the pools are warm; the fight frame reports its milliseconds and allocations per frame.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "combat/Detector.h"
#include "combat/Projectile.h"
#include "combat/ProjectileSO.h"
#include "combat/Turret.h"
#include "enemies/EnnemiesManager.h"
#include "enemies/WavesManager.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/prefs/Preferences.h"
#include "support/AllocationCounter.h"
#include "support/GameLayers.h"
#include "support/QuietMain.h"

namespace {

constexpr double STEP = 1.0 / 60;
constexpr float FIELD = 100;  // colliders are spread over a FIELD x FIELD square

Vec3 RandomSpot(float field = FIELD) {
  return Vec3(Random::Range(-field / 2, field / 2), 0, Random::Range(-field / 2, field / 2));
}

/// 1,000 enemy hulls (damageable colliders) scattered around the origin.
void ScatterHulls(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) {
    GameObject* go = rt.scene().CreateGameObject("hull");
    go->layer = Layers::NameToLayer("Enemy");
    go->transform().SetPosition(RandomSpot());
    go->AddComponent<Spaceship>()->maxHealth = 10;
    go->AddComponent<SphereCollider>()->radius = Random::Range(0.6f, 1.5f);
  }
}

void BM_DetectorScanAmong1000Colliders(benchmark::State& state) {
  UseGameAssets();
  Runtime rt(RuntimeOptions{.seed = 7});
  ScatterHulls(rt, 1000);
  GameObject* go = rt.scene().CreateGameObject("scanner");
  Detector* d = go->AddComponent<Detector>();
  d->radius = 12;
  d->mask = LayerMask::Of(Layers::NameToLayer("Enemy"));
  rt.Tick(STEP);
  for (int i = 0; i < 10; ++i) d->Scan();  // warm
  bench::AllocationScope allocations;
  for (auto _ : state) {
    d->Scan();
    benchmark::DoNotOptimize(d->damagables().data());
  }
  state.counters["allocations"] = static_cast<double>(allocations.count());
  state.counters["found"] = static_cast<double>(d->damagables().size());
}
BENCHMARK(BM_DetectorScanAmong1000Colliders);

void BM_ProjectileFrameFlightAndSweep(benchmark::State& state) {
  UseGameAssets();
  Runtime rt(RuntimeOptions{.seed = 9});
  ScatterHulls(rt, 1000);
  // A slow shot that sees the hulls' layer as obstacles without a hit effect: it sweeps
  // every frame and flies on.
  ProjectileSO settings;
  settings.speed = 20;
  settings.radius = 0.5f;
  settings.lifeTime = 1e6f;
  settings.layerHit = LayerMask::Of(Layers::NameToLayer("Debris"));
  GameObject* go = rt.scene().CreateGameObject("shot");
  go->transform().SetPosition(Vec3(-40, 0, 0));
  go->transform().SetRotation(mathf::LookRotation(mathf::RIGHT));
  Projectile* p = go->AddComponent<Projectile>();
  p->settings = &settings;
  p->Init(nullptr, 1);
  rt.Tick(STEP);
  bench::AllocationScope allocations;
  for (auto _ : state) {
    // Kept short of the path's end, so the shot never ends during the run.
    if (p->remainingDistance() < 1) {
      go->transform().SetPosition(Vec3(-40, 0, 0));
      p->Init(nullptr, 1);
    }
    p->Fly();
  }
  state.counters["allocations"] = static_cast<double>(allocations.count());
}
BENCHMARK(BM_ProjectileFrameFlightAndSweep);

void BM_VolleyOfThreeShots(benchmark::State& state) {
  UseGameAssets();
  Runtime rt(RuntimeOptions{.seed = 5});
  const Template* hull = Assets::TryLoadTemplate("Prefabs/Ships/Scout");
  GameObject* go = Instantiate(*hull);
  Turret* gun = go->GetComponentInChildren<Turret>();
  gun->bulletNb = 3;
  rt.Tick(STEP);
  auto volley = [&] {
    gun->lastShoot = -1e9f;  // the interval has always passed
    gun->Shoot();
    for (GameObject* root : rt.scene().roots())
      if (Projectile* p = root->GetComponent<Projectile>()) p->Destroy();
    rt.Tick(STEP);  // the end of frame recycles them
  };
  for (int i = 0; i < 64; ++i) volley();  // warm the pools
  bench::AllocationScope allocations;
  for (auto _ : state) volley();
  state.counters["allocationsPerVolley"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VolleyOfThreeShots)->Unit(benchmark::kMicrosecond);

/// The real scene in play, with 200 sturdy enemies around a sturdy player and 1,000 shots that
/// sweep every frame; waves are off so the numbers stay put.
class Fight {
 public:
  Fight() : _prefs(std::filesystem::temp_directory_path() / "starwake-bench-prefs.json") {
    UseGameAssets();
    Preferences::SetCurrent(&_prefs);
    _rt = std::make_unique<Runtime>(RuntimeOptions{.seed = 3});
    Assets::TryLoadTemplate("Scenes/Main")->InstantiateAsScene(_rt->scene());
    _rt->Tick(STEP);
    WavesManager::Instance()->ActivateWaves = false;
    VTBehaviour::game()->SetState(Game::States::Playing);
    Toughen(*VTBehaviour::player()->spaceship());
    for (int i = 0; i < 200; ++i) {
      AEnemy* e = EnnemiesManager::Instance()->SpawnEnemy(static_cast<TypeEnemy>(i % 4));
      e->transform().SetPosition(RandomSpot(120));
      Toughen(*e->ship.Get());
    }
    _settings.speed = 0.5f;
    _settings.radius = 0.4f;
    _settings.lifeTime = 1e6f;
    _settings.layerHit = LayerMask::Of(Layers::NameToLayer("Pickup"));
    for (int i = 0; i < 1000; ++i) {
      GameObject* go = _rt->scene().CreateGameObject("shot");
      go->transform().SetPosition(RandomSpot(120));
      go->transform().SetRotation(mathf::LookRotation(mathf::FromYaw(Random::Range(0.0f, 360.0f))));
      Projectile* p = go->AddComponent<Projectile>();
      p->settings = &_settings;
      p->Init(nullptr, 1);
    }
  }
  ~Fight() {
    _rt.reset();
    Preferences::SetCurrent(nullptr);
  }
  Runtime& runtime() { return *_rt; }

 private:
  static void Toughen(Spaceship& s) {
    s.maxHealth = 1e9f;
    s.SetHealth(1e9f);
  }
  Preferences _prefs;
  ProjectileSO _settings;
  std::unique_ptr<Runtime> _rt;
};

void BM_FightFrame200EnemiesAnd1000Shots(benchmark::State& state) {
  Fight fight;
  for (int i = 0; i < 1200; ++i) fight.runtime().Tick(STEP);  // warm: volleys, recycling
  bench::AllocationScope allocations;
  for (auto _ : state) fight.runtime().Tick(STEP);
  state.counters["allocationsPerFrame"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FightFrame200EnemiesAnd1000Shots)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunQuietBenchmarks(argc, argv);
}
