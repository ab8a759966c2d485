// UIEvent<Args...>: a multicast event for widgets (a button's click, a slider's value change).
//
// Listeners are identified by a key, so that the object that subscribed can unsubscribe
// without holding a token: a member function is keyed by its object (and can be removed alone
// by object and method); a plain function is keyed by whatever pointer the caller passes,
// usually `this`. Listeners bound to a scene object are skipped and dropped once it is
// destroyed. Adding or removing listeners while the event is being raised is safe: a listener
// added during a raise first runs at the next raise; one removed during a raise does not run
// again, not even later in the same raise.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

#include "runtime/core/Object.h"

template <class... Args>
class UIEvent {
 public:
  using Function = std::function<void(Args...)>;

  /// Adds `fn`, removable with RemoveListener(key). A null `key` can only be removed with
  /// RemoveAllListeners.
  void AddListener(Function fn, const void* key = nullptr) {
    if (!fn) return;
    Listener l;
    l.fn = std::move(fn);
    l.key = key;
    _listeners.push_back(std::move(l));
  }

  /// Adds `target->method(args...)`. If `target` is a scene object, the listener is dropped
  /// once it is destroyed.
  template <class T>
  void AddListener(T* target, void (T::*method)(Args...)) {
    if (!target || !method) return;
    Listener l;
    l.fn = [target, method](Args... args) { (target->*method)(args...); };
    l.key = target;
    l.method = MethodBytes(method);
    l.hasMethod = true;
    if constexpr (std::is_base_of_v<Object, T>) {
      l.life = Ref<Object>(static_cast<Object*>(target));
      l.hasLife = true;
    }
    _listeners.push_back(std::move(l));
  }

  /// Removes every listener added under `key` (a plain function's key, or a member function's
  /// object).
  void RemoveListener(const void* key) {
    if (!key) return;
    for (Listener& l : _listeners)
      if (l.key == key) Drop(l);
    Compact();
  }

  /// Removes the listener `target->method` only.
  template <class T>
  void RemoveListener(T* target, void (T::*method)(Args...)) {
    auto bytes = MethodBytes(method);
    for (Listener& l : _listeners)
      if (l.key == target && l.hasMethod && l.method == bytes) Drop(l);
    Compact();
  }

  /// Removes every listener.
  void RemoveAllListeners() {
    for (Listener& l : _listeners) Drop(l);
    Compact();
  }

  /// Listeners that would run now.
  int listenerCount() const {
    int n = 0;
    for (const Listener& l : _listeners)
      if (!l.removed && (!l.hasLife || l.life)) ++n;
    return n;
  }

  /// Calls every listener in the order they were added, synchronously.
  void Invoke(Args... args) {
    ++_raising;
    // Listeners added during this raise sit past `count` and wait for the next one.
    const size_t count = _listeners.size();
    for (size_t i = 0; i < count; ++i) {
      // A deque keeps this element in place while the listener adds others; removal during a
      // raise only marks it, so the running function stays alive.
      Listener& l = _listeners[i];
      if (l.removed) continue;
      if (l.hasLife && !l.life) {
        Drop(l);
        continue;
      }
      l.fn(args...);
    }
    --_raising;
    Compact();
  }

 private:
  using MethodStorage = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Listener {
    Function fn;
    const void* key = nullptr;
    MethodStorage method{};
    Ref<Object> life;
    bool hasMethod = false;
    bool hasLife = false;
    bool removed = false;
  };

  template <class M>
  static MethodStorage MethodBytes(M method) {
    static_assert(sizeof(M) <= sizeof(MethodStorage), "member function pointer too large");
    MethodStorage bytes{};
    std::memcpy(bytes.data(), &method, sizeof(M));
    return bytes;
  }
  void Drop(Listener& l) {
    l.removed = true;
    _dirty = true;
  }
  // Erases dropped listeners, but never while a raise is iterating.
  void Compact() {
    if (_raising > 0 || !_dirty) return;
    std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
    _dirty = false;
  }

  std::deque<Listener> _listeners;
  int _raising = 0;
  bool _dirty = false;
};
