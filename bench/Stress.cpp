// The stress scene: the real game (its scene, templates and components) played by the bot, with
// the stress driver keeping 1,000 enemies chasing and firing, 5,000 shots in flight, 500 pickups
// lying or being pulled and 20 planets while the waves run. After a 10-second warm-up, 600
// frames are measured one by one:
//   BM_StressFrame          simulation (everything but drawing): median and 99th percentile
//                           milliseconds, heap blocks and bytes per frame, live objects
//   BM_StressDraw           drawing the same frames into the headless surface (540 x 1170)
//   BM_TypicalFrame         the simulation of a typical fight: 40 enemies, 300 shots
//   BM_StressScaling/N      N enemies and 5 N shots for N = 125 ... 2,000; each size reports
//                           its median frame and the ratio to the size half as big, over
//                           frames in which the game's clock runs, once 40 s of play have
//                           settled every size's crowd
// Run it on one core: taskset -c 3 build/test/bench/bench_Stress
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/ads/AdMediation.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/physics/PhysicsConfig.h"
#include "runtime/platform/FrameMeter.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/render/Renderer.h"
#include "stress/StressDriver.h"
#include "support/AllocationCounter.h"
#include "support/GameLayers.h"
#include "support/QuietMain.h"

namespace {

constexpr double STEP = 1.0 / 60;
constexpr int WARM_UP_FRAMES = 600;   // 10 s of play
constexpr int MEASURED_FRAMES = 600;  // 10 s more
// The scaling's warm-up, seconds of the game's clock: the small crowds close in on the player
// for about 20 s (their contacts peak near 9 s at two or three times what they settle at), and
// the first pickups' lifetime ends at 30 s, when the driver scatters a new lot.
constexpr double SCALING_WARM_UP_SECONDS = 40;
// A frozen clock (a planet's panel open) makes frames that are run but not measured; at most this
// many times the frames wanted are run in all, in case the clock stays stopped.
constexpr int MOST_FRAMES_PER_LIVE_FRAME = 4;
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 1170;

/// Populations the driver keeps, and its kill rate.
struct Load {
  int enemies = 1000;
  int projectiles = 5000;
  int pickups = 500;
  int planets = 20;
  float killsPerSecond = 5;
};

/// The game as `starwake --headless --stress` runs it, drawn only when asked.
class StressGame {
 public:
  explicit StressGame(const Load& load)
      : _folder(std::filesystem::temp_directory_path() / "starwake-bench-stress"),
        _prefs((Fresh(_folder), _folder / "preferences.json")) {
    UseGameAssets();
    PhysicsConfig::LoadAsset();
    Preferences::SetCurrent(&_prefs);
    _rt = std::make_unique<Runtime>(RuntimeOptions{.seed = 16});
    _renderer = Renderer::AddHeadless(*_rt, WINDOW_WIDTH, WINDOW_HEIGHT);
    _renderer->SetDrawEveryFrame(false);
    if (AdMediation* ads = _rt->Get<AdMediation>()) ads->SetAutoClose(true);
    Assets::TryLoadTemplate("Scenes/Main")->InstantiateAsScene(_rt->scene());
    Instantiate(*Assets::TryLoadTemplate("Prefabs/AutoPilot"));
    GameObject* stress = Instantiate(*Assets::TryLoadTemplate("Prefabs/Stress"));
    _driver = stress->GetComponent<StressDriver>();
    _driver->enemies = load.enemies;
    _driver->projectiles = load.projectiles;
    _driver->pickups = load.pickups;
    _driver->planets = load.planets;
    _driver->killsPerSecond = load.killsPerSecond;
  }
  ~StressGame() {
    _rt.reset();
    Preferences::SetCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
  }

  void WarmUp() {
    // STARWAKE_STRESS_WARM_UP (seconds) lengthens it, to look at later steady states.
    int frames = WARM_UP_FRAMES;
    if (const char* s = std::getenv("STARWAKE_STRESS_WARM_UP")) frames = std::atoi(s) * 60;
    for (int i = 0; i < frames; ++i) _rt->Tick(STEP);
  }
  /// Plays until the game's clock reads `seconds` (STARWAKE_STRESS_WARM_UP overrides them): the
  /// time a planet's panel holds the clock does not count as play.
  void WarmUpPlaying(double seconds) {
    if (const char* s = std::getenv("STARWAKE_STRESS_WARM_UP")) seconds = std::atof(s);
    const int most = static_cast<int>(seconds / STEP) * MOST_FRAMES_PER_LIVE_FRAME;
    for (int i = 0; i < most && Time::timeAsDouble() < seconds; ++i) _rt->Tick(STEP);
  }
  /// One frame's simulation, measured.
  FrameSample Frame() {
    allocations::Scope heap;
    Stopwatch watch;
    _rt->Tick(STEP);
    FrameSample s;
    s.simMs = watch.Ms();
    s.frozen = Time::deltaTime() == 0;
    s.allocations = heap.count();
    s.bytes = heap.bytes();
    return s;
  }
  /// Draws the current state, measured.
  double Draw() {
    Stopwatch watch;
    _renderer->DrawFrame();
    return watch.Ms();
  }
  StressCensus Census() const { return _driver->Census(); }
  /// Readies storage for as much again as the scene holds now (between frames).
  void TopUpSpares() { _driver->TopUpSpares(); }

 private:
  static void Fresh(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
  }

  std::filesystem::path _folder;
  Preferences _prefs;
  std::unique_ptr<Runtime> _rt;
  Renderer* _renderer = nullptr;
  StressDriver* _driver = nullptr;
};

void ReportCensus(benchmark::State& state, const StressCensus& c) {
  state.counters["enemies"] = c.enemies;
  state.counters["projectiles"] = c.projectiles;
  state.counters["pickups"] = c.pickups;
  state.counters["planets"] = c.planets;
  state.counters["objects"] = c.objects;
  state.counters["colliders"] = c.colliders;
  state.counters["bodies"] = c.bodies;
  state.counters["contacts"] = c.contacts;
}

void ReportSimulation(benchmark::State& state, const FrameSummary& s) {
  state.counters["sim_ms_median"] = s.simMedianMs;
  state.counters["sim_ms_p99"] = s.simP99Ms;
  state.counters["allocs_per_frame"] = s.allocationsPerFrame;
  state.counters["bytes_per_frame"] = s.bytesPerFrame;
  state.counters["frames_allocating"] = static_cast<double>(s.framesAllocating);
  state.counters["frozen_frames"] = static_cast<double>(s.frozenFrames);
}

/// Warms `game` up, then measures MEASURED_FRAMES frames as the benchmark's iterations. With
/// STARWAKE_TRAP_ALLOCATIONS set, an allocation in a measured frame stops a debugger there.
FrameSummary MeasureSimulation(benchmark::State& state, StressGame& game) {
  game.WarmUp();
  FrameMeter meter(MEASURED_FRAMES);
  const bool trap = std::getenv("STARWAKE_TRAP_ALLOCATIONS") != nullptr;
  for (auto _ : state) {
    allocations::SetTrap(trap);
    FrameSample s = game.Frame();
    allocations::SetTrap(false);
    meter.Add(s);
  }
  return meter.Summarise();
}

/// Warms `game` up for SCALING_WARM_UP_SECONDS of play, then measures MEASURED_FRAMES frames in
/// which the game's clock runs (the benchmark's iterations): a frame with the clock stopped moves
/// no enemy or shot, and how often the bot shops differs from size to size, so counting such
/// frames would take each size's median at another rank of its crowd's frames. They still run
/// and count for the heap figures, and are reported as `frozen_frames` and `frozen_ms_median`
/// (`frames_measured` falls short of MEASURED_FRAMES only if the clock stood for most of the run).
FrameSummary MeasurePlayingFrames(benchmark::State& state, StressGame& game) {
  game.WarmUpPlaying(SCALING_WARM_UP_SECONDS);
  // The small crowds first stand a few frames into the warm-up, when the driver's spares are
  // made; their loot, effects and bursts climb for long after that.
  game.TopUpSpares();
  int budget = MEASURED_FRAMES * MOST_FRAMES_PER_LIVE_FRAME;
  // Every frame run is kept: the frozen ones leave the times but count for the heap.
  FrameMeter meter(static_cast<size_t>(budget));
  const bool trap = std::getenv("STARWAKE_TRAP_ALLOCATIONS") != nullptr;
  for (auto _ : state) {
    // A panel holds the clock for many frames in a row: the budget is for the whole run.
    while (budget-- > 0) {
      allocations::SetTrap(trap);
      FrameSample s = game.Frame();
      allocations::SetTrap(false);
      meter.Add(s);
      if (!s.frozen) break;
    }
  }
  const FrameSummary s = meter.Summarise();
  std::vector<double> frozen;
  for (const FrameSample& f : meter.samples())
    if (f.frozen) frozen.push_back(f.simMs);
  std::sort(frozen.begin(), frozen.end());
  state.counters["frames_measured"] = static_cast<double>(s.frames - s.frozenFrames);
  state.counters["frozen_ms_median"] = frozen.empty() ? 0.0 : frozen[frozen.size() / 2];
  return s;
}

void BM_StressFrame(benchmark::State& state) {
  StressGame game{Load{}};
  FrameSummary s = MeasureSimulation(state, game);
  ReportSimulation(state, s);
  ReportCensus(state, game.Census());
}
BENCHMARK(BM_StressFrame)->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMillisecond);

void BM_StressDraw(benchmark::State& state) {
  StressGame game{Load{}};
  game.WarmUp();
  FrameMeter meter(MEASURED_FRAMES);
  for (auto _ : state) {
    state.PauseTiming();
    FrameSample s = game.Frame();
    state.ResumeTiming();
    allocations::Scope heap;
    s.drawMs = game.Draw();
    s.allocations = heap.count();
    s.bytes = heap.bytes();
    meter.Add(s);
  }
  FrameSummary s = meter.Summarise();
  state.counters["draw_ms_median"] = s.drawMedianMs;
  state.counters["draw_ms_p99"] = s.drawP99Ms;
  state.counters["draw_allocs_per_frame"] = s.allocationsPerFrame;
  state.counters["draw_frames_allocating"] = static_cast<double>(s.framesAllocating);
  // The first draws make every label's lines; the second half shows the steady frame.
  const std::vector<FrameSample>& samples = meter.samples();
  double late = 0;
  for (size_t i = samples.size() / 2; i < samples.size(); ++i) late += samples[i].allocations;
  state.counters["draw_allocs_per_frame_late"] =
      late / static_cast<double>(std::max<size_t>(1, samples.size() - samples.size() / 2));
  ReportCensus(state, game.Census());
}
BENCHMARK(BM_StressDraw)->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMillisecond);

void BM_TypicalFrame(benchmark::State& state) {
  StressGame game{
      Load{.enemies = 40, .projectiles = 300, .pickups = 50, .planets = 8, .killsPerSecond = 0.5f}};
  FrameSummary s = MeasureSimulation(state, game);
  ReportSimulation(state, s);
  ReportCensus(state, game.Census());
}
BENCHMARK(BM_TypicalFrame)->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMillisecond);

void BM_StressScaling(benchmark::State& state) {
  // Medians of the sizes measured so far in this program, for the ratio to half the size.
  static std::map<int64_t, double> medians;
  const int n = static_cast<int>(state.range(0));
  StressGame game{Load{.enemies = n, .projectiles = 5 * n}};
  FrameSummary s = MeasurePlayingFrames(state, game);
  medians[n] = s.simMedianMs;
  ReportSimulation(state, s);
  if (auto half = medians.find(n / 2); half != medians.end() && half->second > 0)
    state.counters["vs_half_size"] = s.simMedianMs / half->second;
  ReportCensus(state, game.Census());
}
BENCHMARK(BM_StressScaling)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(MEASURED_FRAMES)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunQuietBenchmarks(argc, argv);
}
