// HookList: the components that take one per-frame hook (OnUpdate, say), kept in the order the
// hook runs in — ascending class priority, then creation sequence — as one bucket per priority.
//
// Adding a component made since the last frame appends to its bucket; removing one punches a
// hole that keeps its sequence, so both stay cheap with tens of thousands of entries: finding an
// entry is a binary search, and holes are squeezed out in one pass before the next walk.
// Additions while a walk runs wait until the outermost walk ends, so a walk never sees the list
// move under it; removals during a walk take effect at once (the hole is skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/core/FetchAhead.h"

class Component;

class HookList {
 public:
  // Room for additions made during a walk, so the first ones take no heap mid-game.
  HookList() { _pending.reserve(PENDING_ROOM); }
  /// Lists `c` with its class priority and creation sequence; no effect if already listed.
  void Add(Component& c, int priority, uint64_t sequence);
  /// Unlists `c` (listed with `priority` and `sequence`); no effect if not listed.
  void Remove(Component& c, int priority, uint64_t sequence);
  /// Parks (`parked` true) or wakes the entry of `c`, listed with `priority` and `sequence`;
  /// false when it is not in a bucket (not listed, or an addition still waiting).
  bool Park(Component& c, int priority, uint64_t sequence, bool parked);
  /// Gives every bucket room for twice the entries it holds now (holes included), so a crowd
  /// that grows past its peak takes no heap. Allocates now: never a frame's work.
  void ReserveTwice() {
    for (Bucket& b : _buckets) b.entries.reserve(2 * b.entries.size());
  }
  /// Entries listed (parked ones too), holes and waiting additions left out.
  size_t size() const { return _count; }

  /// Calls `fn(component)` for every listed component in hook order.
  template <class Fn>
  void ForEach(Fn&& fn) {
    ForEach(fn, [](Component&) {});
  }
  /// As ForEach, and calls `ahead(component)` for the entry a few places ahead of the one
  /// `fn` is given, so the walk can ask for memory it is about to touch (it must change nothing).
  template <class Fn, class Ahead>
  void ForEach(Fn&& fn, Ahead&& ahead);

 private:
  struct Entry {
    uint64_t sequence : 63;
    uint64_t parked : 1;   // passed by without a visit until woken
    Component* component;  // null: a hole left by a removal
  };
  /// The component to visit at `e`, or null for a hole or a parked entry.
  static Component* Visited(const Entry& e) { return e.parked ? nullptr : e.component; }
  struct Bucket {
    int priority;
    std::vector<Entry> entries;  // ascending sequence
    bool holes = false;
  };
  struct Pending {
    Component* component;
    int priority;
    uint64_t sequence;
  };

  Bucket& BucketOf(int priority);
  Bucket* FindBucket(int priority);
  void Insert(const Pending& p);
  void Squeeze();
  void Flush();

  std::vector<Bucket> _buckets;  // ascending priority
  static constexpr size_t PENDING_ROOM = 64;
  std::vector<Pending> _pending;
  int _walking = 0;
  bool _holes = false;
  size_t _count = 0;
};

template <class Fn, class Ahead>
void HookList::ForEach(Fn&& fn, Ahead&& ahead) {
  // The components lie scattered over the heap and each hook is an indirect call the processor
  // cannot see past, so the walk fetches ahead: the component itself far ahead, and (through
  // `ahead`, once its own memory has arrived) what it points to nearer.
  if (_walking == 0) Squeeze();
  ++_walking;
  // By index: additions wait, so no bucket grows or moves while it is walked.
  for (size_t b = 0; b < _buckets.size(); ++b) {
    const std::vector<Entry>& entries = _buckets[b].entries;
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + FETCH_FAR < n)
        if (Component* far = Visited(entries[i + FETCH_FAR])) __builtin_prefetch(far);
      if (i + FETCH_NEAR < n)
        if (Component* next = Visited(entries[i + FETCH_NEAR])) ahead(*next);
      // Read again each time: a hook may remove, park or wake a later entry.
      if (Component* c = Visited(entries[i])) fn(*c);
    }
  }
  if (--_walking == 0) Flush();
}
