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
//
// Storage: listeners are nodes of a list, taken from and given back to a recycled pool, and a
// member-function listener keeps its object and method in the node itself (no callback object),
// so the listeners of ships that come and go cost the heap nothing once warm.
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
  ~Action() { FreeAll(); }
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;
  // Moving is for owners being set up; never move an Action while it is raising.
  Action(Action&& o) noexcept { Take(o); }
  Action& operator=(Action&& o) noexcept {
    if (this != &o) {
      FreeAll();
      Take(o);
    }
    return *this;
  }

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
    return PushMember(owner, method);
  }
  template <class O, class C>
  requires std::is_base_of_v<C, O> ListenerToken Add(O* owner, void (C::*method)(Args...) const) {
    return PushMember(owner, method);
  }

  /// Removes the listener `token` names; false when it is not (or no longer) listening.
  bool Remove(ListenerToken token) {
    if (!token) return false;
    for (Listener* l = _head; l; l = l->next)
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
    for (Listener* l = _head; l; l = l->next)
      if (l->live && l->key.owner == address) removed += Mark(*l) ? 1 : 0;
    CompactIfIdle();
    return removed;
  }

  /// Removes every listener.
  void Clear() {
    for (Listener* l = _head; l; l = l->next) Mark(*l);
    CompactIfIdle();
  }

  /// Calls every listener, in the order added, with `args`.
  void Invoke(Args... args) {
    Raising raising(*this);
    // Up to the last listener present now: those added by a listener wait for the next raise.
    // Nodes are never freed while a raise runs, so the walk stays valid.
    Listener* last = _tail;
    for (Listener* l = last ? _head : nullptr; l; l = l == last ? nullptr : l->next) {
      if (!l->live) continue;
      if (l->tracksOwner && !l->owner) {
        Mark(*l);  // reclaimed when the raise ends
        continue;
      }
      l->call(*l, args...);
    }
  }

  /// Number of listeners currently listening.
  size_t Count() const {
    size_t n = 0;
    for (const Listener* l = _head; l; l = l->next)
      if (l->live && !(l->tracksOwner && !l->owner)) ++n;
    return n;
  }
  /// True when no listener is listening.
  bool Empty() const { return Count() == 0; }

  /// Makes sure the calling thread keeps at least `count` free listener nodes for actions of
  /// this kind, taking them from the heap now, so listeners added later (a crowd's new peak)
  /// take none.
  static void ReserveListeners(size_t count) {
    Pool& pool = FreeNodes();
    size_t free = 0;
    for (const FreeNode* n = pool.head; n && free < count; n = n->next) ++free;
    for (; free < count; ++free) {
      auto* node = static_cast<FreeNode*>(::operator new(sizeof(Listener)));
      node->next = pool.head;
      pool.head = node;
    }
  }

 private:
  struct Listener {
    /// Runs the listener: the callback, or the member function on its object.
    void (*call)(Listener& self, Args... args) = nullptr;
    Callback fn;             // plain callbacks only
    void* target = nullptr;  // member listeners: the object, as the owner type's pointer
    detail::ListenerKey key;
    Ref<Object> owner;
    ListenerToken token;
    Listener* next = nullptr;
    bool tracksOwner = false;
    bool live = true;

    // Nodes come from a per-type pool of freed ones.
    static void* operator new(std::size_t size) {
      Pool& pool = FreeNodes();
      if (pool.head) {
        void* node = pool.head;
        pool.head = pool.head->next;
        return node;
      }
      return ::operator new(size);
    }
    static void operator delete(void* p) noexcept {
      Pool& pool = FreeNodes();
      auto* node = static_cast<FreeNode*>(p);
      node->next = pool.head;
      pool.head = node;
    }
  };
  struct FreeNode {
    FreeNode* next;
  };
  struct Pool {
    FreeNode* head = nullptr;
  };
  static Pool& FreeNodes() {
    static thread_local Pool pool;
    return pool;
  }

  static void CallFn(Listener& l, Args... args) { l.fn(args...); }
  template <class O, class M>
  static void CallMember(Listener& l, Args... args) {
    M method;
    std::memcpy(&method, l.key.member.data(), sizeof(M));
    (static_cast<O*>(l.target)->*method)(args...);
  }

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
    Listener* l = Append(key, owner, tracks);
    l->fn = std::move(fn);
    l->call = &CallFn;
    return l->token;
  }
  template <class O, class M>
  ListenerToken PushMember(O* owner, M method) {
    if (!owner || !method) return {};
    Listener* l = Append(detail::MemberKey<O>(owner, method), detail::OwnerLife<O>(owner),
                         std::is_base_of_v<Object, O>);
    l->target = const_cast<void*>(static_cast<const void*>(owner));
    l->call = &CallMember<O, M>;
    return l->token;
  }
  Listener* Append(const detail::ListenerKey& key, Ref<Object> owner, bool tracks) {
    // Listeners of destroyed owners are dropped at the next raise; an event raised seldom
    // (a game state change) drops them here too, each time it grew by an eighth (a walk of
    // eight listeners an addition, and their nodes serve the next ones).
    if (_depth == 0 && ++_appendsSinceSweep >= 16 && _appendsSinceSweep * 8 >= _sweptCount)
      SweepDeadOwners();
    Listener* l = new Listener();
    l->key = key;
    l->owner = owner;
    l->tracksOwner = tracks;
    l->token = ListenerToken{++_nextToken};
    if (_tail)
      _tail->next = l;
    else
      _head = l;
    _tail = l;
    return l;
  }

  bool RemoveKey(const detail::ListenerKey& key) {
    for (Listener* l = _head; l; l = l->next)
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

  // Unlinks and frees the removed listeners, keeping the order of the others.
  void Compact() {
    Listener* kept = nullptr;
    for (Listener* l = _head; l;) {
      Listener* next = l->next;
      if (l->live) {
        l->next = nullptr;
        if (kept)
          kept->next = l;
        else
          _head = l;
        kept = l;
      } else {
        delete l;
      }
      l = next;
    }
    if (!kept) _head = nullptr;
    _tail = kept;
    _dirty = false;
  }
  void SweepDeadOwners() {
    size_t live = 0;
    for (Listener* l = _head; l; l = l->next) {
      if (l->live && l->tracksOwner && !l->owner) Mark(*l);
      live += l->live ? 1 : 0;
    }
    CompactIfIdle();
    _sweptCount = live;
    _appendsSinceSweep = 0;
  }
  void FreeAll() {
    for (Listener* l = _head; l;) {
      Listener* next = l->next;
      delete l;
      l = next;
    }
    _head = _tail = nullptr;
  }
  void Take(Action& o) {
    _head = o._head;
    _tail = o._tail;
    _nextToken = o._nextToken;
    _sweptCount = o._sweptCount;
    _appendsSinceSweep = o._appendsSinceSweep;
    _depth = 0;
    _dirty = o._dirty;
    o._head = o._tail = nullptr;
    o._dirty = false;
  }

  Listener* _head = nullptr;
  Listener* _tail = nullptr;
  size_t _sweptCount = 0;  // listeners left by the last sweep of destroyed owners
  size_t _appendsSinceSweep = 0;
  uint64_t _nextToken = 0;
  int _depth = 0;
  bool _dirty = false;
};
