// Timer and TimerManager: countdown timers in scaled game time that live outside the components
// that start them. The dash, timed effects and their ticks, passive healing, pickup activation
// and camera shakes run on these.
//
// A Timer is shared between the caller and the manager: the caller keeps the handle Begin
// returns to Stop, Complete or re-arm it later.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/Singleton.h"
#include "runtime/core/Recycling.h"

class Timer {
 public:
  Timer() = default;
  Timer(double time, std::function<void(Timer&)> onUpdate, std::function<void()> onComplete)
      : time(time), onUpdate(std::move(onUpdate)), onComplete(std::move(onComplete)) {}

  /// Seconds of game time left; 0 or less once completed.
  double time = 0;
  /// Called on every frame the timer runs and does not complete (may be empty).
  std::function<void(Timer&)> onUpdate;
  /// Called once when the timer completes (may be empty).
  std::function<void()> onComplete;

  /// A new timer whose shared block comes from recycled storage, so timers started every frame
  /// allocate nothing once warm (keep callbacks' captures small, a pointer or a Ref or two).
  template <class... A>
  static std::shared_ptr<Timer> Make(A&&... args) {
    return std::allocate_shared<Timer>(RecyclingAllocator<Timer>{}, std::forward<A>(args)...);
  }
};

class TimerManager : public Singleton<TimerManager> {
  COMPONENT(TimerManager)
 public:
  /// Starts a timer of `time` seconds that calls `onComplete` when it runs out.
  static std::shared_ptr<Timer> Begin(float time, std::function<void()> onComplete);
  /// Starts a timer that also calls `onUpdate` on every frame until it completes.
  static std::shared_ptr<Timer> Begin(float time, std::function<void(Timer&)> onUpdate,
                                      std::function<void()> onComplete);
  /// Starts (or re-arms) `timer`: with time <= 0 its onComplete runs at once, inside this call,
  /// and it is not registered; otherwise it is appended to the running timers (not checked for
  /// being there already: stop or complete a kept timer before re-arming it). Returns `timer`.
  static std::shared_ptr<Timer> Begin(std::shared_ptr<Timer> timer);
  /// Removes `timer` from the running timers without a callback; nothing if it is not running
  /// or the manager is gone.
  static void Stop(const std::shared_ptr<Timer>& timer);
  /// Stop(timer), then calls its onComplete, whether or not it was still running.
  static void Complete(const std::shared_ptr<Timer>& timer);

  /// Makes room for `count` running timers: starting them then takes no heap for the list.
  void Reserve(size_t count) { _timers.reserve(count); }
  /// Running timers in order of start.
  const std::vector<std::shared_ptr<Timer>>& timers() const { return _timers; }

  /// The timer pass: advances every running timer by the frame's scaled step, newest first.
  void OnUpdate() override;

 private:
  std::vector<std::shared_ptr<Timer>> _timers;
  // Timers the running pass has yet to advance: the first this many (0 outside a pass).
  size_t _unvisited = 0;
};
