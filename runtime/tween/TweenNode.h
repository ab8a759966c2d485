// TweenNode: the pooled record behind every tween, sequence and sequence callback. Internal to
// the tween library; game code holds Tween / TweenSequence handles instead.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/core/Curve.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/Tween.h"

constexpr uint32_t TWEEN_NONE = 0xFFFFFFFFu;

enum class TweenNodeKind : uint8_t { Value, Sequence, Callback };

/// Shake and punch settings (the path is recomputed from these, never stored).
struct TweenShakeSettings {
  Vec3 strength{0};
  int vibrato = 10;
  float randomness = 90;
  float elasticity = 1;
  bool fadeOut = true;
  uint32_t seed = 0;
};

struct TweenNode {
  // Identity: serial is 0 while the record is free; handles carry the serial they were given.
  uint32_t index = 0;
  uint32_t serial = 0;
  TweenNodeKind kind = TweenNodeKind::Value;
  TweenValueKind valueKind = TweenValueKind::None;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  Ease ease = Ease::Unset;
  float easeParam = NAN;
  const Curve* easeCurve = nullptr;  // owned by the caller; must outlive the tween

  // Flags. `killed` is set once and the record is freed at the end of the next update pass.
  bool unscaled = false;
  bool relative = false;
  bool fromMode = false;  // start and end swapped at startup
  bool snapping = false;
  bool paused = false;
  bool ran = false;         // the update pass has seen it (its settings are fixed from then on)
  bool started = false;     // start values captured
  bool startFired = false;  // OnStart ran
  bool killed = false;
  bool inSequence = false;
  bool hasTarget = false;
  bool updating = false;         // inside its own update (callbacks may call back)
  bool pendingComplete = false;  // Complete() asked for from inside the update
  bool fired = false;            // sequence callbacks: fired in the current cycle

  // Timing, seconds. `position` is time into the body, all loops together (top level only).
  int loops = 1;  // -1 endless
  float duration = 0;
  float delay = 0;
  double delayElapsed = 0;
  double position = 0;

  Ref<Object> target;

  // Values: the end as given until startup, then the resolved start, end and change.
  Vec4 startValue{0};
  Vec4 endValue{0};
  Vec4 changeValue{0};
  TweenShakeSettings shake;
  TweenGetter getter;
  TweenSetter setter;

  TweenCallback onStart;
  TweenCallback onUpdate;
  TweenCallback onComplete;  // also the action of a sequence callback
  TweenCallback onKill;

  // Sequence links: children sorted by start time, doubly linked for backward passes.
  uint32_t parent = TWEEN_NONE;
  uint32_t firstChild = TWEEN_NONE;
  uint32_t lastChild = TWEEN_NONE;
  uint32_t prevSibling = TWEEN_NONE;
  uint32_t nextSibling = TWEEN_NONE;
  double startInParent = 0;   // where this child begins on its parent's timeline
  double lastLocal = -1;      // child time last applied; -1 while never reached
  double lastInsertTime = 0;  // sequences: where Join puts the next child

  /// Length of one cycle plus all loops; infinity for endless loops.
  double TotalDuration() const {
    return loops < 0 ? INFINITY : static_cast<double>(duration) * loops;
  }
};
