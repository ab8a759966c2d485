// Time: the frame clock. Scaled time drives gameplay (it stops while the time scale is 0);
// unscaled time is real time. Inside OnFixedUpdate, deltaTime is the fixed step.
#pragma once

#include <cstdint>

struct TimeState {
  double time = 0;          // scaled game clock, seconds
  double unscaledTime = 0;  // real seconds since start
  double fixedTime = 0;     // scaled clock of the physics steps
  float deltaTime = 0;      // scaled step of this frame (or the fixed step inside fixed updates)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.0f / 60.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  // longest real step one frame advances the game clock by
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  /// Shortest physics step, seconds: a smaller fixed step (a tiny time scale) steps at this.
  static constexpr float MIN_FIXED_DELTA_TIME = 1e-4f;
  /// Most physics steps one frame runs; scaled time beyond them is dropped.
  static constexpr int MAX_FIXED_STEPS_PER_FRAME = 32;

  /// Scaled seconds of this frame; the fixed step while inside a physics step.
  static float deltaTime();
  /// Real seconds of this frame, however long it was (the scaled step is the one held to
  /// maximumDeltaTime).
  static float unscaledDeltaTime();
  /// Scaled seconds since start.
  static float time();
  static double timeAsDouble();
  /// Real seconds since start.
  static float unscaledTime();
  /// Global time scale (0 pauses gameplay); clamped to [0, 100].
  static float timeScale();
  static void SetTimeScale(float scale);
  /// Scaled seconds between physics steps.
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float step);
  /// Frames run so far.
  static uint64_t frameCount();
  /// The clock in use (the current runtime's, or a default one when none runs).
  static TimeState& State();
};
