// The sound of a busy fight: one volley's cue (a fresh play after its throttle) and one burst of
// throttled requests, through the sound manager on a silent device; and the frame's step of the
// analytics reporter and the request sender. Steady frames must stay off the heap; the
// allocation counters say so.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/SoundCue.h"
#include "runtime/audio/AudioDevice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/Preferences.h"
#include "services/VTManager.h"
#include "support/AllocationCounter.h"

namespace {

// A hub with its data store, sound manager, analytics reporter and request sender, effects on.
class Kit {
 public:
  Kit() {
    Preferences::SetCurrent(&prefs);
    config.SoundEffect = true;
    GameObject* hubObject = rt.scene().CreateGameObject("VTManager");
    hubObject->SetActive(false);
    hubObject->AddComponent<VTManager>()->vtConfigAsset = &config;
    Transform* t = &hubObject->transform();
    rt.scene().CreateGameObject("Data", t)->AddComponent<VTDataManager>();
    rt.scene().CreateGameObject("Sound", t)->AddComponent<SoundManager>();
    rt.scene().CreateGameObject("Analytics", t)->AddComponent<AnalyticsManager>();
    rt.scene().CreateGameObject("Requests", t)->AddComponent<RequestManager>();
    hubObject->SetActive(true);
    rt.Tick(1.0 / 60);
  }
  ~Kit() { Preferences::SetCurrent(nullptr); }

  std::unique_ptr<AudioDevice> audio = AudioDevice::Open(false);
  Preferences prefs{std::filesystem::path()};
  VTConfig config;
  Runtime rt;
};

SoundCue ShotCue() {
  SoundCue cue;
  cue.clip = "ShotPlayer";
  cue.volume = 0.45f;
  cue.pitchJitter = 0.06f;
  cue.delta = 0.07f;
  cue.key = "player";
  return cue;
}

void BM_VolleyCue(benchmark::State& state) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Kit kit;
  SoundCue cue = ShotCue();
  cue.delta = 0;                            // every call plays
  for (int i = 0; i < 64; ++i) cue.Play();  // warm: the source and the device's one-shots
  long allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    cue.Play();
    allocations += scope.count();
  }
  state.counters["allocs/play"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_VolleyCue);

void BM_ThrottledBurst(benchmark::State& state) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Kit kit;
  SoundCue cue = ShotCue();
  cue.Play();
  long allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    for (int i = 0; i < 30; ++i) cue.Play();  // one frame of thirty turrets of one kind
    allocations += scope.count();
  }
  state.counters["allocs/burst"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_ThrottledBurst);

void BM_KitFrame(benchmark::State& state) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Kit kit;
  for (int i = 0; i < 20; ++i) kit.rt.Tick(1.0 / 60);  // past the load frames
  long allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    kit.rt.Tick(1.0 / 60);
    allocations += scope.count();
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_KitFrame);

}  // namespace

BENCHMARK_MAIN();
