#include "foundation/TimerManager.h"

#include <algorithm>
#include <utility>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

REGISTER_COMPONENT(TimerManager, -1);

std::shared_ptr<Timer> TimerManager::Begin(float time, std::function<void()> onComplete) {
  return Begin(Timer::Make(time, nullptr, std::move(onComplete)));
}

std::shared_ptr<Timer> TimerManager::Begin(float time, std::function<void(Timer&)> onUpdate,
                                           std::function<void()> onComplete) {
  return Begin(Timer::Make(time, std::move(onUpdate), std::move(onComplete)));
}

std::shared_ptr<Timer> TimerManager::Begin(std::shared_ptr<Timer> timer) {
  if (!timer) {
    Log::Warning("TimerManager: Begin without a timer; skipped");
    return timer;
  }
  if (timer->time <= 0) {
    if (timer->onComplete) timer->onComplete();
    return timer;
  }
  TimerManager* manager = Instance();
  if (!manager) {
    Log::Error("TimerManager: no instance; the timer does not run");
    return timer;
  }
  manager->_timers.push_back(timer);
  return timer;
}

void TimerManager::Stop(const std::shared_ptr<Timer>& timer) {
  TimerManager* manager = Instance();
  if (!manager || !timer) return;
  auto& list = manager->_timers;
  auto it = std::find(list.begin(), list.end(), timer);
  if (it == list.end()) return;
  // During the timer pass the ones still to visit are the first `_unvisited`.
  if (static_cast<size_t>(it - list.begin()) < manager->_unvisited) --manager->_unvisited;
  list.erase(it);
}

void TimerManager::Complete(const std::shared_ptr<Timer>& timer) {
  if (!timer) return;
  Stop(timer);
  if (timer->onComplete) {
    std::function<void()> done = timer->onComplete;  // it may re-arm the timer with another
    done();
  }
}

void TimerManager::OnUpdate() {
  const double dt = static_cast<double>(Time::deltaTime());
  // Newest first. The timers still to visit are always the first `_unvisited` of the list:
  // callbacks may stop timers anywhere (Stop keeps the count right) and start new ones, which
  // go to the end and are first advanced next frame. So each live timer advances once.
  _unvisited = _timers.size();
  while (_unvisited > 0) {
    const size_t i = --_unvisited;
    std::shared_ptr<Timer> timer = _timers[i];  // kept alive across its callbacks
    timer->time -= dt;
    if (timer->time <= 0) {
      _timers.erase(_timers.begin() + static_cast<std::ptrdiff_t>(i));
      if (timer->onComplete) {
        std::function<void()> done = timer->onComplete;
        done();
      }
    } else if (timer->onUpdate) {
      timer->onUpdate(*timer);
    }
  }
}
