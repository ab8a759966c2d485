// Action<Args...>: the multicast event the game's components talk through. Listeners are added
// once (usually in creation steps), raised synchronously in the order they were added, and
// removed either by the token Add returned or by an identity key (owner object + member function,
// or every listener of an owner).
//
// Raising is re-entrant: a listener may add or remove listeners, or raise the same event again.
// A listener added during a raise is first called by the next raise; a listener removed during a
// raise is not called from then on, even by the raise in progress. Storage of removed listeners
// is reclaimed once the outermost raise returns.
//
// A listener whose owner is a scene Object (a component, a game object) is skipped and dropped
// once that owner is destroyed, so a component that forgets to unsubscribe is never called after
// its storage is gone.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/core/Object.h"

/// Identifies one listener of one Action; 0 is none.
struct ListenerToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const ListenerToken&) const = default;
};

namespace detail {
/// Identity of a listener: the owner's address (of its most derived object) and the member
/// function's bytes (all zero when the listener is a plain callback of that owner).
struct ListenerKey {
  const void* owner = nullptr;
  std::array<unsigned char, 16> member{};
  bool hasMember = false;
  bool operator==(const ListenerKey&) const = default;
};

template <class O>
const void* OwnerAddress(const O* owner) {
  if constexpr (std::is_polymorphic_v<O>)
    return owner ? dynamic_cast<const void*>(owner) : nullptr;
  else
    return owner;
}

template <class O>
Ref<Object> OwnerLife(const O* owner) {
  if constexpr (std::is_base_of_v<Object, O>)
    return Ref<Object>(const_cast<Object*>(static_cast<const Object*>(owner)));
  else
    return Ref<Object>();
}

template <class O, class M>
ListenerKey MemberKey(const O* owner, M member) {
  static_assert(sizeof(M) <= 16, "member function pointer larger than a listener key");
  ListenerKey key;
  key.owner = OwnerAddress(owner);
  std::memcpy(key.member.data(), &member, sizeof(M));
  key.hasMember = true;
  return key;
}
}  // namespace detail

template <class... Args>
class Action {
 public:
  using Callback = std::function<void(Args...)>;

  Action() = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;
  // Moving is for owners being set up; never move an Action while it is raising.
  Action(Action&&) noexcept = default;
  Action& operator=(Action&&) noexcept = default;

  /// Adds a listener with no owner; it can only be removed by the returned token.
  ListenerToken Add(Callback fn) { return Push(std::move(fn), {}, Ref<Object>(), false); }

  /// Adds a listener belonging to `owner`; RemoveAll(owner) removes it. If `owner` is a scene
  /// Object, the listener is dropped once the owner is destroyed.
  template <class O>
  ListenerToken Add(O* owner, Callback fn) {
    detail::ListenerKey key;
    key.owner = detail::OwnerAddress<O>(owner);
    return Push(std::move(fn), key, detail::OwnerLife<O>(owner), std::is_base_of_v<Object, O>);
  }

  /// Adds `owner->method(args...)`; Remove(owner, method) removes it.
  template <class O, class C>
  requires std::is_base_of_v<C, O> ListenerToken Add(O* owner, void (C::*method)(Args...)) {
    return Push([owner, method](Args... args) { (owner->*method)(args...); },
                detail::MemberKey<O>(owner, method), detail::OwnerLife<O>(owner),
                std::is_base_of_v<Object, O>);
  }
  template <class O, class C>
  requires std::is_base_of_v<C, O> ListenerToken Add(O* owner, void (C::*method)(Args...) const) {
    return Push([owner, method](Args... args) { (owner->*method)(args...); },
                detail::MemberKey<O>(owner, method), detail::OwnerLife<O>(owner),
                std::is_base_of_v<Object, O>);
  }

  /// Removes the listener `token` names; false when it is not (or no longer) listening.
  bool Remove(ListenerToken token) {
    if (!token) return false;
    for (auto& l : _listeners)
      if (l->live && l->token == token) return DropOne(*l);
    return false;
  }

  /// Removes the first listener added as `owner->method`; false when there is none.
  template <class O, class C>
  bool Remove(O* owner, void (C::*method)(Args...)) {
    return RemoveKey(detail::MemberKey<O>(owner, method));
  }
  template <class O, class C>
  bool Remove(O* owner, void (C::*method)(Args...) const) {
    return RemoveKey(detail::MemberKey<O>(owner, method));
  }

  /// Removes every listener that belongs to `owner`; returns how many.
  template <class O>
  int RemoveAll(O* owner) {
    const void* address = detail::OwnerAddress<O>(owner);
    if (!address) return 0;
    int removed = 0;
    for (auto& l : _listeners)
      if (l->live && l->key.owner == address) removed += Mark(*l) ? 1 : 0;
    CompactIfIdle();
    return removed;
  }

  /// Removes every listener.
  void Clear() {
    for (auto& l : _listeners) Mark(*l);
    CompactIfIdle();
  }

  /// Calls every listener, in the order added, with `args`.
  void Invoke(Args... args) {
    Raising raising(*this);
    const size_t n = _listeners.size();
    for (size_t i = 0; i < n; ++i) {
      Listener* l = _listeners[i].get();  // elements never move while a raise runs
      if (!l->live) continue;
      if (l->tracksOwner && !l->owner) {
        Mark(*l);  // reclaimed when the raise ends
        continue;
      }
      l->fn(args...);
    }
  }

  /// Number of listeners currently listening.
  size_t Count() const {
    size_t n = 0;
    for (auto& l : _listeners)
      if (l->live && !(l->tracksOwner && !l->owner)) ++n;
    return n;
  }
  /// True when no listener is listening.
  bool Empty() const { return Count() == 0; }

 private:
  struct Listener {
    Callback fn;
    detail::ListenerKey key;
    Ref<Object> owner;
    ListenerToken token;
    bool tracksOwner = false;
    bool live = true;
  };

  // Counts nested raises; the outermost one reclaims removed listeners on the way out.
  struct Raising {
    explicit Raising(Action& a) : action(a) { ++action._depth; }
    ~Raising() {
      if (--action._depth == 0 && action._dirty) action.Compact();
    }
    Action& action;
  };

  ListenerToken Push(Callback fn, const detail::ListenerKey& key, Ref<Object> owner, bool tracks) {
    if (!fn) return {};
    auto l = std::make_unique<Listener>();
    l->fn = std::move(fn);
    l->key = key;
    l->owner = owner;
    l->tracksOwner = tracks;
    l->token = ListenerToken{++_nextToken};
    ListenerToken token = l->token;
    _listeners.push_back(std::move(l));
    return token;
  }

  bool RemoveKey(const detail::ListenerKey& key) {
    for (auto& l : _listeners)
      if (l->live && l->key == key) return DropOne(*l);
    return false;
  }

  // Marks a listener removed; its callback is released only when no raise can be running it.
  bool Mark(Listener& l) {
    if (!l.live) return false;
    l.live = false;
    _dirty = true;
    return true;
  }
  bool DropOne(Listener& l) {
    bool dropped = Mark(l);
    CompactIfIdle();
    return dropped;
  }
  void CompactIfIdle() {
    if (_depth == 0 && _dirty) Compact();
  }

  void Compact() {
    std::erase_if(_listeners, [](const std::unique_ptr<Listener>& l) { return !l->live; });
    _dirty = false;
  }

  std::vector<std::unique_ptr<Listener>> _listeners;
  uint64_t _nextToken = 0;
  int _depth = 0;
  bool _dirty = false;
};
