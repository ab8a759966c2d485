// Drop, WeightedDRop and Droptable: the loot table of a ship type. A kill yields the guaranteed
// drops, then a drawn number of weighted random ones; each drop then turns into a drawn number of
// pickups of its kind (ItemSpawner). Tables are authored inside each hull's settings.
#pragma once

#include <vector>

#include "runtime/core/Fields.h"

class ItemSO;

/// A pair of 32-bit integers, authored as [x, y].
struct IntRange {
  int x = 0;
  int y = 0;
  bool operator==(const IntRange&) const = default;
};

template <>
struct FieldTraits<IntRange> : ValueFieldTraits<IntRange> {
  static void Load(const Json& j, IntRange& v, LoadContext& ctx);
};

/// One entry of a loot table: how many pickups of which kind.
struct Drop {
  /// The spawner makes n + 1 pickups, n drawn from x to y - 1 (x when both are equal); none when
  /// n is negative.
  IntRange amountRange;
  /// The kind to spawn; loading rejects an entry without one.
  ItemSO* item = nullptr;
  /// Serialised as amountRange, item.
  void Describe(Fields& f);
};

/// A random drop with its relative weight (>= 0).
struct WeightedDRop {
  Drop drop;
  float weight = 1;
  /// Serialised as drop, weight.
  void Describe(Fields& f);
};

class Droptable {
 public:
  /// Always dropped, in this order.
  std::vector<::Drop> guarantedDrops;
  /// The pool of the random drops.
  std::vector<WeightedDRop> dropable;
  /// n + 1 random drops are drawn, n from x to y inclusive; none when n is negative.
  IntRange amountRange;

  /// The drops of one kill: the guaranteed ones first, then the random ones in the order drawn.
  std::vector<::Drop> Drop() const;
  /// The same into `out` (cleared first), for callers that reuse a buffer.
  void Drop(std::vector<::Drop>& out) const;
  /// The entry a draw of `r` (0 .. sum of weights) lands on: the first whose weight is >= what
  /// is left of `r`; the first entry when float error walks past the end. Needs a non-empty pool.
  const ::Drop& PickAt(float r) const;

  /// Serialised as guarantedDrops, dropable, amountRange.
  void Describe(Fields& f);

 private:
  /// One weighted draw; needs _maxWeight to be current.
  const ::Drop& Get() const;

  // Sum of the pool's weights, written by each Drop call for Get.
  mutable float _maxWeight = 0;
};
