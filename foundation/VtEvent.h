// VtEvent<T>: an observable value. Writing a different value raises onValueChanged with it,
// synchronously, before the write returns; writing the value it already holds raises nothing.
// Health, level, currency amounts and the dash count are held in these, and panels listen.
//
// A listener that writes the same VtEvent again re-enters the write: the inner write's event
// reaches every listener before the outer raise goes on to its remaining listeners.
#pragma once

#include <cmath>
#include <type_traits>
#include <utility>

#include "foundation/Action.h"

template <class T>
class VtEvent {
 public:
  VtEvent() = default;
  VtEvent(const VtEvent&) = delete;
  VtEvent& operator=(const VtEvent&) = delete;

  /// The current value (zero until first written).
  const T& Value() const { return _value; }

  /// Stores `value` and raises onValueChanged with it, unless it equals the current value
  /// (exact equality; for floating point a NaN equals a NaN).
  void SetValue(const T& value) {
    if (Same(_value, value)) return;
    _value = value;
    _onValueChanged.Invoke(_value);  // by value: a listener may write again mid-raise
  }

  /// The change event itself, for callers that subscribe directly.
  Action<T>& onValueChanged() { return _onValueChanged; }

  /// Adds a listener of onValueChanged; it is not called with the current value.
  ListenerToken AddListener(typename Action<T>::Callback fn) {
    return _onValueChanged.Add(std::move(fn));
  }
  /// Adds a listener owned by `owner` (removed by RemoveAllListeners(owner), dropped when a
  /// scene-object owner is destroyed).
  template <class O>
  ListenerToken AddListener(O* owner, typename Action<T>::Callback fn) {
    return _onValueChanged.Add(owner, std::move(fn));
  }
  /// Adds `owner->method(value)` as a listener.
  template <class O, class C>
  ListenerToken AddListener(O* owner, void (C::*method)(T)) {
    return _onValueChanged.Add(owner, method);
  }

  /// Removes the listener `token` names; false if it was not listening.
  bool RemoveListener(ListenerToken token) { return _onValueChanged.Remove(token); }
  /// Removes the listener added as `owner->method`; false if there is none.
  template <class O, class C>
  bool RemoveListener(O* owner, void (C::*method)(T)) {
    return _onValueChanged.Remove(owner, method);
  }
  /// Removes every listener of `owner`; returns how many.
  template <class O>
  int RemoveAllListeners(O* owner) {
    return _onValueChanged.RemoveAll(owner);
  }

 private:
  static bool Same(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
      return a == b || (std::isnan(a) && std::isnan(b));
    else
      return a == b;
  }

  T _value{};
  Action<T> _onValueChanged;
};
