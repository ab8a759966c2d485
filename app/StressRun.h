// StressRun: what `--stress` adds to a run. It puts the stress driver (and the bot, unless
// --autoplay already did) into the loaded scene, measures every frame after the warm-up —
// simulation and drawing milliseconds, heap blocks and bytes — and adds a "stress" object to the
// run summary: medians, 99th percentiles, allocations per frame, frames per real second and the
// live objects at the end.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "runtime/core/Object.h"
#include "runtime/platform/FrameMeter.h"

class Renderer;
class Runtime;
class StressDriver;

class StressRun {
 public:
  /// Warm-up before measuring: 10 s of game time, or half the run when it is shorter.
  static constexpr double WARM_UP_SECONDS = 10;

  /// A run of `seconds` of game time at `step` seconds a frame.
  StressRun(double seconds, double step);

  /// Adds the driver from `assets/Prefabs/Stress.json`, and the bot unless it is there.
  /// Throws AssetError when the template is missing or broken.
  void AddTo(Runtime& runtime, bool botPresent);
  /// One frame: the runtime's tick, then the drawing when `renderer` is given.
  void Frame(Runtime& runtime, Renderer* renderer, double dt);
  /// The "stress" object of the run summary; `renderer` names what drew ("window",
  /// "headless", "none").
  nlohmann::json Summary(const char* renderer) const;

 private:
  double _warmUp;
  double _clock = 0;
  Stopwatch _wall;  // real time of the measured frames, for the frame rate
  double _wallStart = -1;
  FrameMeter _meter;
  Ref<StressDriver> _driver;
  // STARWAKE_TRAP_ALLOCATIONS set: each block a measured frame's simulation takes stops a
  // debugger there (see allocations::SetTrap), to list who still allocates; set to "draw", the
  // blocks the measured frames' drawing takes stop it instead.
  bool _trap = false;
  bool _trapDraw = false;
};
