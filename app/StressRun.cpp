/*
 * Measures how long frames take and what they cost the heap under load. AddTo comes first and puts
 * the driver in the scene; then each Frame call ticks the runtime, draws if there is a renderer,
 * and hands a sample to the meter once the warm-up has passed. Summary reduces the samples to JSON
 * and asks the driver for its census.
 */
#include "StressRun.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "runtime/core/AllocationCounter.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/render/Renderer.h"
#include "stress/StressDriver.h"

namespace {
constexpr const char* STRESS = "Prefabs/Stress";
constexpr const char* AUTOPILOT = "Prefabs/AutoPilot";

const Template& Load(const char* path) {
  const Template* t = Assets::TryLoadTemplate(path);
  if (!t) throw AssetError(Assets::FileOf(path).string() + ": the template is missing");
  return *t;
}

double Rounded(double ms) {
  return std::round(ms * 1000.0) / 1000.0;
}
}  // namespace

// A 60 s run at 1/60 s warms up for 10 s and gives the meter a size of about 3,002; an 8 s run
// warms up for 4. _trap must stay declared before _trapDraw, whose test of it keeps a null getenv
// result out of string_view.
StressRun::StressRun(double seconds, double step)
    : _warmUp(std::min(WARM_UP_SECONDS, seconds / 2)),
      _meter(static_cast<size_t>(
          std::max(seconds - std::min(WARM_UP_SECONDS, seconds / 2), 0.0) / step + 2)),
      _trap(std::getenv("STARWAKE_TRAP_ALLOCATIONS") != nullptr),
      _trapDraw(_trap && std::string_view(std::getenv("STARWAKE_TRAP_ALLOCATIONS")) == "draw") {}

void StressRun::AddTo(Runtime& runtime, bool botPresent) {
  if (!botPresent) Load(AUTOPILOT).Instantiate(runtime.scene());
  GameObject* go = Load(STRESS).Instantiate(runtime.scene());
  _driver = go->GetComponent<StressDriver>();
  if (!_driver) throw AssetError(Assets::FileOf(STRESS).string() + ": no StressDriver on its root");
}

void StressRun::Frame(Runtime& runtime, Renderer* renderer, double dt) {
  // Judged before the clock moves on, so the frame that starts at the warm-up's end counts; the
  // slack absorbs rounding in the summed steps.
  const bool measured = _clock >= _warmUp - 1e-9;
  _clock += dt;
  if (measured && _wallStart < 0) _wallStart = _wall.Ms();
  allocations::Scope heap;
  Stopwatch watch;
  allocations::SetTrap(_trap && !_trapDraw && measured);
  runtime.Tick(dt);
  allocations::SetTrap(false);
  FrameSample s;
  s.simMs = watch.Ms();
  s.frozen = dt > 0 && Time::deltaTime() == 0;
  s.allocations = heap.count();
  s.bytes = heap.bytes();
  if (renderer) {
    watch.Restart();
    allocations::SetTrap(_trapDraw && measured);
    renderer->DrawFrame();
    allocations::SetTrap(false);
    s.drawMs = watch.Ms();
    // The heap scope has been counting since before the tick, so the tick's share is taken off to
    // leave the drawing's.
    s.drawAllocations = heap.count() - s.allocations;
    s.drawBytes = heap.bytes() - s.bytes;
  }
  if (measured) _meter.Add(s);
}

nlohmann::json StressRun::Summary(const char* renderer) const {
  const FrameSummary f = _meter.Summarise();
  // Real time runs up to this call, so work done between the last frame and here lowers fps. It is
  // 0 when no frame was measured.
  const double wallSeconds = _wallStart < 0 ? 0 : (_wall.Ms() - _wallStart) / 1000.0;
  nlohmann::json live;
  if (const StressDriver* d = _driver.Get()) {
    const StressCensus c = d->Census();
    live = {{"enemies", c.enemies}, {"projectiles", c.projectiles}, {"pickups", c.pickups},
            {"planets", c.planets}, {"objects", c.objects},         {"colliders", c.colliders},
            {"bodies", c.bodies},   {"contacts", c.contacts}};
  }
  return {
      {"warmUpSeconds", _warmUp},
      {"frames", f.frames},
      {"frozenFrames", f.frozenFrames},
      {"renderer", renderer},
      {"simMs",
       {{"median", Rounded(f.simMedianMs)},
        {"p99", Rounded(f.simP99Ms)},
        {"mean", Rounded(f.simMeanMs)}}},
      {"drawMs",
       {{"median", Rounded(f.drawMedianMs)},
        {"p99", Rounded(f.drawP99Ms)},
        {"mean", Rounded(f.drawMeanMs)}}},
      {"allocationsPerFrame", Rounded(f.allocationsPerFrame)},
      {"bytesPerFrame", std::round(f.bytesPerFrame)},
      {"drawAllocationsPerFrame", Rounded(f.drawAllocationsPerFrame)},
      {"drawBytesPerFrame", std::round(f.drawBytesPerFrame)},
      {"framesAllocating", f.framesAllocating},
      {"fps",
       wallSeconds > 0 ? std::round(static_cast<double>(f.frames) / wallSeconds * 10) / 10 : 0.0},
      {"live", live},
  };
}
