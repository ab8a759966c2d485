/*
 * Folds a weight-sorted list of requests into one global time scale. The static calls find the
 * single instance first and change nothing without one. Adding or removing a request refolds the
 * whole list from 1, so no request's effect ever has to be undone. The physics step is then
 * derived from the scale the runtime reports back.
 */
#include "foundation/TimeScaleManager.h"

#include <algorithm>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

REGISTER_COMPONENT(TimeScaleManager, 0);

namespace {
TimeScaleManager* Manager(const char* operation) {
  TimeScaleManager* manager = TimeScaleManager::Instance();
  if (!manager)
    Log::Warning(std::string("TimeScaleManager: no instance; ") + operation + " skipped");
  return manager;
}
}  // namespace

void TimeScaleManager::OnCreate() {
  Singleton<TimeScaleManager>::OnCreate();
  TimeScale = Time::timeScale();
  // Later steps are all computed from this value, so it must be read before any request changes
  // the step.
  _baseFixedDt = Time::fixedDeltaTime();
}

// The removal waits in real time because the request itself may slow or stop the scaled clock.
TimeScaler TimeScaleManager::Set(float timeScaleValue, float time, TimeScaler::Type type,
                                 int weight) {
  TimeScaler request{weight, type, timeScaleValue};
  TimeScaleManager* manager = Manager("Set");
  if (!manager) return request;
  manager->Add(request);
  // The removal recomputes even if the request went earlier (removed, or the stack was reset).
  manager->StartCoroutine(_InvokeCallback(
      time, [request] { Remove(request); }, true));
  return request;
}

TimeScaler TimeScaleManager::Set(TimeScaler timeScaler) {
  if (TimeScaleManager* manager = Manager("Set")) manager->Add(timeScaler);
  return timeScaler;
}

void TimeScaleManager::Remove(TimeScaler timeScaler) {
  if (TimeScaleManager* manager = Manager("Remove")) {
    manager->RemoveFirst(timeScaler);
    manager->Recompute();
  }
}

bool TimeScaleManager::IsActive(TimeScaler timeScaler) {
  TimeScaleManager* manager = Instance();
  if (!manager) return false;
  const auto& stack = manager->_scaler;
  return std::find(stack.begin(), stack.end(), timeScaler) != stack.end();
}

void TimeScaleManager::ResetTimeScale() {
  if (TimeScaleManager* manager = Manager("ResetTimeScale")) {
    manager->_scaler.clear();
    manager->Apply(1);
  }
}

void TimeScaleManager::Add(const TimeScaler& timeScaler) {
  // Before the first heavier request: the stack stays sorted, equal weights in arrival order.
  auto it = std::find_if(_scaler.begin(), _scaler.end(),
                         [&](const TimeScaler& s) { return s.weight > timeScaler.weight; });
  _scaler.insert(it, timeScaler);
  Recompute();
}

// Equal requests are interchangeable: after two equal ones are added, one removal leaves the other
// active.
void TimeScaleManager::RemoveFirst(const TimeScaler& timeScaler) {
  auto it = std::find(_scaler.begin(), _scaler.end(), timeScaler);
  if (it != _scaler.end()) _scaler.erase(it);
}

void TimeScaleManager::Recompute() {
  // Order matters: Multiplicative 0.5 at weight 0, then Additive 0.25 at weight 1, gives 0.75;
  // with the weights swapped it gives 0.625. A fix discards everything below it, yet heavier
  // requests still act on its value.
  float s = 1;
  for (const TimeScaler& request : _scaler) {
    switch (request.type) {
      case TimeScaler::Type::Multiplicative:
        s *= request.scale;
        break;
      case TimeScaler::Type::Additive:
        s += request.scale;
        break;
      case TimeScaler::Type::fix:
        s = request.scale;
        break;
      case TimeScaler::Type::None:
        break;
    }
  }
  Apply(s);
}

void TimeScaleManager::Apply(float scale) {
  // The runtime may clamp the scale; the physics step follows the value it kept.
  Time::SetTimeScale(scale);
  const float applied = Time::timeScale();
  // Scaling the stored base keeps repeated changes from compounding: a base of 0.02 at scale 0.5
  // gives 0.01.
  Time::SetFixedDeltaTime(_baseFixedDt * applied);
  TimeScale = applied;
}
