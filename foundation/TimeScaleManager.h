// TimeScaler and TimeScaleManager: a stack of time-scale requests ordered by weight and folded
// into the runtime's global time scale, with the physics step kept in proportion. A kit facility:
// the game itself asks it for nothing (the advertising manager sets the time scale directly).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"

/// One time-scale request; two are equal when all three fields are.
struct TimeScaler {
  enum class Type : int32_t { None = 0, Multiplicative = 1, Additive = 2, fix = 3 };

  /// Priority: a higher weight is applied later and so has the last word.
  int32_t weight = 0;
  /// How `scale` combines with the requests below it (None: ignored).
  Type type = Type::None;
  /// The requested value.
  float scale = 0;

  bool operator==(const TimeScaler&) const = default;
};

class TimeScaleManager : public Singleton<TimeScaleManager> {
  COMPONENT(TimeScaleManager)
 public:
  static constexpr int32_t LOWEST_PRIORITY = INT32_MIN;
  static constexpr int32_t HIGHEST_PRIORITY = INT32_MAX;

  /// Adds the request {weight, type, timeScaleValue} and removes it again after `time` real
  /// seconds (unless this component is disabled or destroyed first). Returns the request.
  static TimeScaler Set(float timeScaleValue, float time, TimeScaler::Type type, int weight);
  /// Adds `timeScaler` until it is removed; returns it.
  static TimeScaler Set(TimeScaler timeScaler);
  /// Removes the first request equal to `timeScaler` (if any) and recomputes the time scale.
  static void Remove(TimeScaler timeScaler);
  /// Whether a request equal to `timeScaler` is in the stack.
  static bool IsActive(TimeScaler timeScaler);
  /// Empties the stack: time scale 1, physics step as found at creation.
  static void ResetTimeScale();

  /// Active requests in ascending weight (equal weights in arrival order).
  const std::vector<TimeScaler>& scalers() const { return _scaler; }
  /// Physics step found at creation, in seconds.
  float baseFixedDeltaTime() const { return _baseFixedDt; }

  /// Creation step: the Singleton step, then reads the runtime's time scale and physics step.
  void OnCreate() override;

  /// The runtime's time scale as read back after the last change made here (or at creation).
  float TimeScale = 1;

 private:
  void Add(const TimeScaler& timeScaler);
  void RemoveFirst(const TimeScaler& timeScaler);
  void Recompute();
  void Apply(float scale);

  std::vector<TimeScaler> _scaler;
  float _baseFixedDt = 0;
};
