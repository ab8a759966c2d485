/*
 * Loads loot tables and rolls drops from them. Drop copies the guaranteed entries, totals the
 * weights into _maxWeight, then calls Get for each random drop. Get draws within that total, so
 * the total must be computed first, and PickAt finds the entry the draw lands on.
 */
#include "loot/Droptable.h"

#include <nlohmann/json.hpp>

#include "loot/ItemSO.h"
#include "runtime/core/Random.h"

void FieldTraits<IntRange>::Load(const Json& j, IntRange& v, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
    ctx.Fail("a pair of integers [x, y]", j);
  v = {j[0].get<int>(), j[1].get<int>()};
}

void Drop::Describe(Fields& f) {
  f("amountRange", amountRange);
  f.Required("item", item);
}

void WeightedDRop::Describe(Fields& f) {
  f("drop", drop);
  f("weight", weight);
}

void Droptable::Describe(Fields& f) {
  f("guarantedDrops", guarantedDrops);
  f("dropable", dropable);
  f("amountRange", amountRange);
}

std::vector<::Drop> Droptable::Drop() const {
  std::vector<::Drop> out;
  Drop(out);
  return out;
}

void Droptable::Drop(std::vector<::Drop>& out) const {
  // Replaces whatever the caller's buffer held.
  out.assign(guarantedDrops.begin(), guarantedDrops.end());
  if (dropable.empty()) return;
  _maxWeight = 0;
  for (const WeightedDRop& w : dropable) _maxWeight += w.weight;
  // Both bounds included; a drawn 0 still yields one random drop.
  int n = Random::Range(amountRange.x, amountRange.y + 1);
  if (n < 0) return;
  // Runs n + 1 times, so a range of [1, 3] adds two to four random drops; an entry can come up
  // more than once.
  for (int i = 0; i <= n; ++i) out.push_back(Get());
}

const ::Drop& Droptable::Get() const {
  return PickAt(Random::Range(0.0f, _maxWeight));
}

const ::Drop& Droptable::PickAt(float r) const {
  // A draw on the boundary of two entries goes to the earlier one.
  for (const WeightedDRop& w : dropable) {
    // With weights 1 and 3, a draw of 2.5 passes the first entry, becomes 1.5 and lands on the
    // second.
    if (r <= w.weight) return w.drop;
    r -= w.weight;
  }
  // Catches a draw that rounding leaves just above the last weight; `dropable` must not be empty.
  return dropable.front().drop;
}
