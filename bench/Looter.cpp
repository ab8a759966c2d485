// The looter's two per-frame costs on a busy field: one detection sweep with 500 pickups lying
// around (15 of them within reach), and one frame that pulls 100 pickups at once; and the loot of
// one kill. All must stay off the heap once warm; the allocation counters say so.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/TimerManager.h"
#include "loot/AItem.h"
#include "loot/ItemLooter.h"
#include "loot/ItemSO.h"
#include "loot/ItemSpawner.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "support/AllocationCounter.h"
#include "support/GameLayers.h"

namespace {

constexpr double STEP = 1.0 / 60;

// A field of the game's experience pickups and a looter whose own updates are off, so the
// benchmark calls its steps directly.
class Field {
 public:
  Field() {
    UseGameAssets();
    // Through the item: its pickup template names the item back.
    kind = const_cast<ItemSO*>(Assets::TryLoad<ItemSO>("Items/Xp"));
    pickup = kind->prefab.value;
    GameObject* go = rt.scene().CreateGameObject("Looter");
    looter = go->AddComponent<ItemLooter>();
    looter->detectRadius = 9;
    looter->collectRadius = 0.01f;
    looter->mask = Layers::GetMask({"Pickup"});
    looter->SetEnabled(false);
  }

  /// A pickup at `at`, armed at once.
  AItem* Place(const Vec3& at) {
    AItem* item = Instantiate(*pickup, at, mathf::IDENTITY)->GetComponent<AItem>();
    item->coll->SetEnabled(true);
    item->SetEnabled(false);
    return item;
  }
  /// `count` pickups on a ring of `radius` around the looter.
  void Ring(int count, float radius) {
    for (int i = 0; i < count; ++i) {
      float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(count);
      Place(Vec3(std::cos(a) * radius, 0, std::sin(a) * radius));
    }
  }
  /// Collects every pull at once and removes the collected pickups.
  void CollectAll() {
    float r = looter->collectRadius;
    looter->collectRadius = 1e6f;
    looter->MoveItems();
    looter->collectRadius = r;
    rt.Tick(STEP);
  }

  Runtime rt;
  const Template* pickup = nullptr;
  ItemSO* kind = nullptr;
  ItemLooter* looter = nullptr;
};

}  // namespace

static void BM_LooterSweepWith500PickupsAround(benchmark::State& state) {
  Field field;
  // 485 lie beyond reach on wide rings; 15 at a time wait inside the sphere.
  for (float radius : {20.0f, 30.0f, 40.0f, 50.0f, 60.0f}) field.Ring(97, radius);
  auto refill = [&] {
    field.CollectAll();
    field.Ring(15, 5);
    Physics::SyncTransforms();
  };
  for (int i = 0; i < 8; ++i) refill(), field.looter->Detect();  // warm the pools
  long allocations = 0, sweeps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    refill();
    state.ResumeTiming();
    bench::AllocationScope scope;
    field.looter->Detect();
    allocations += scope.count();
    ++sweeps;
  }
  if (field.looter->items().size() != 15) state.SkipWithError("the sweep did not find 15");
  state.counters["allocationsPerSweep"] =
      static_cast<double>(allocations) / static_cast<double>(sweeps);
}
BENCHMARK(BM_LooterSweepWith500PickupsAround);

static void BM_LooterFramePulling100Pickups(benchmark::State& state) {
  Field field;
  Time::State().deltaTime = static_cast<float>(STEP);
  // Found at the edge of the sphere, each pull lasts 2 s; the ship flies on meanwhile, so none
  // lands before its time is up.
  auto refill = [&] {
    field.CollectAll();
    Time::State().deltaTime = static_cast<float>(STEP);
    field.looter->transform().SetPosition(Vec3(0));
    for (int i = 0; i < 100; ++i) {
      float a = static_cast<float>(i) * 0.0628f;
      field.looter->Pull(*field.Place(Vec3(std::cos(a) * 8.9f, 0, std::sin(a) * 8.9f)));
    }
  };
  auto frame = [&] {
    field.looter->transform().Translate(Vec3(0.2f, 0, 0));
    field.looter->MoveItems();
  };
  // Warm: a few whole rounds, pulls landing and collected included.
  for (int round = 0; round < 4; ++round) {
    refill();
    while (field.looter->items().size() == 100) frame();
  }
  refill();
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    if (field.looter->items().size() < 100) {
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
    bench::AllocationScope scope;
    frame();
    allocations += scope.count();
    ++frames;
  }
  state.counters["allocationsPerFrame"] =
      static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_LooterFramePulling100Pickups);

// The loot of one kill: the table's draws, four pickups instantiated and sent sliding, then gone.
static void BM_SpawnLootOfOneKill(benchmark::State& state) {
  Field field;
  GameObject* go = field.rt.scene().CreateGameObject("Spawner");
  ItemSpawner* spawner = go->AddComponent<ItemSpawner>();
  Droptable table;
  Drop drop;
  drop.item = field.kind;
  drop.amountRange = {3, 3};
  table.guarantedDrops.push_back(drop);
  std::vector<AItem*> spawned;
  auto kill = [&] {
    spawner->SpawnLoot(table, Vec3(0));
    field.rt.Tick(STEP);
  };
  auto clear = [&] {
    spawned.clear();
    field.rt.scene().FindObjectsOfType(spawned, true);
    for (AItem* a : spawned) Destroy(&a->gameObject());
    field.rt.Tick(STEP);
  };
  for (int i = 0; i < 16; ++i) kill(), clear();
  long allocations = 0, kills = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    kill();
    allocations += scope.count();
    ++kills;
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
  state.counters["allocationsPerKill"] =
      static_cast<double>(allocations) / static_cast<double>(kills);
}
BENCHMARK(BM_SpawnLootOfOneKill);

BENCHMARK_MAIN();
