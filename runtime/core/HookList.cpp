/*
 * Remove and Park find an entry by scanning for its priority's bucket, then binary searching by
 * sequence; Insert does the same but creates a missing bucket. While a walk runs, Add only queues,
 * and Flush later feeds the queue through Insert. _count changes only in Insert and Remove, so
 * queued additions and parking leave it alone.
 */
#include "runtime/core/HookList.h"

#include <algorithm>

namespace {
template <class Entries>
auto LowerBound(Entries& entries, uint64_t sequence) {
  return std::lower_bound(entries.begin(), entries.end(), sequence,
                          [](const auto& e, uint64_t s) { return e.sequence < s; });
}
}  // namespace

HookList::Bucket* HookList::FindBucket(int priority) {
  for (Bucket& b : _buckets)
    if (b.priority == priority) return &b;
  return nullptr;
}

HookList::Bucket& HookList::BucketOf(int priority) {
  if (Bucket* b = FindBucket(priority)) return *b;
  // A new priority: only between walks (additions wait), so moving buckets is safe.
  auto at = std::find_if(_buckets.begin(), _buckets.end(),
                         [&](const Bucket& b) { return b.priority > priority; });
  return *_buckets.insert(at, Bucket{priority, {}, false});
}

void HookList::Add(Component& c, int priority, uint64_t sequence) {
  if (_walking) {
    // Only the queue is checked here; a component already in its bucket is caught by Insert
    // through its equal sequence.
    for (const Pending& p : _pending)
      if (p.component == &c) return;
    _pending.push_back({&c, priority, sequence});
    return;
  }
  Insert({&c, priority, sequence});
}

void HookList::Insert(const Pending& p) {
  std::vector<Entry>& entries = BucketOf(p.priority).entries;
  // Components made since the last frame have the highest sequence: they go at the end.
  if (entries.empty() || entries.back().sequence < p.sequence) {
    entries.push_back({p.sequence, 0, p.component});
    ++_count;
    return;
  }
  auto it = LowerBound(entries, p.sequence);
  if (it != entries.end() && it->sequence == p.sequence) {
    if (!it->component) {
      // With sequences 3, 5, 8 and 5 removed, adding 5 again before a Squeeze lands here. The
      // parked bit is cleared because Remove leaves it as it was.
      it->component = p.component;  // back into its own hole
      it->parked = 0;
      ++_count;
    }
    return;
  }
  entries.insert(it, {p.sequence, 0, p.component});
  ++_count;
}

void HookList::Remove(Component& c, int priority, uint64_t sequence) {
  for (size_t i = 0; i < _pending.size(); ++i)
    if (_pending[i].component == &c) {
      _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // The search goes on after a queued addition is dropped, since a listed component added again
  // during a walk is in both places.
  Bucket* b = FindBucket(priority);
  if (!b) return;
  auto it = LowerBound(b->entries, sequence);
  if (it == b->entries.end() || it->sequence != sequence || it->component != &c) return;
  it->component = nullptr;
  b->holes = true;
  _holes = true;
  --_count;
}

bool HookList::Park(Component& c, int priority, uint64_t sequence, bool parked) {
  Bucket* b = FindBucket(priority);
  if (!b) return false;
  auto it = LowerBound(b->entries, sequence);
  if (it == b->entries.end() || it->sequence != sequence || it->component != &c) return false;
  it->parked = parked ? 1 : 0;
  return true;
}

void HookList::Squeeze() {
  if (!_holes) return;
  for (Bucket& b : _buckets) {
    if (!b.holes) continue;
    // Erasing keeps the remaining entries in ascending sequence, which LowerBound relies on.
    std::erase_if(b.entries, [](const Entry& e) { return e.component == nullptr; });
    b.holes = false;
  }
  _holes = false;
}

void HookList::Flush() {
  if (_pending.empty()) return;
  // Not walking now, so nothing is added to the pending list while it is inserted.
  for (const Pending& p : _pending) Insert(p);
  _pending.clear();
}
