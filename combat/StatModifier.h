// StatModifier: one stat of one entity — an ordered list of modifiers that a reader applies to
// a base value of its own choosing (0 for a total, 1 for a multiplier, the raw damage of a hit).
//
// Ownership: the list holds non-owning Modifier* and never copies. Each modifier stays owned by
// whoever added it (a stat-table row, an upgrade, an effect component); that owner keeps it at a
// stable address while it is listed and removes it (by identity) before it goes away. One
// modifier may sit in many lists at once: all enemies of one kind share their table's rows.
#pragma once

#include <vector>

#include "combat/Modifier.h"

class StatModifier {
 public:
  /// Runs the modifiers in list order, each on the previous result, starting from `baseValue`.
  /// An empty list returns `baseValue`. The list is not changed.
  double Apply(double baseValue) const;

  /// Inserts `modifier` by weight: after the last entry whose weight is <= its own (so equal
  /// weights keep insertion order), or at the front. The same object may be added again.
  void Add(Modifier& modifier);
  /// Removes the first entry that is this very object; nothing if it is not listed.
  void Remove(const Modifier& modifier);
  /// Removes every entry (the list keeps its storage).
  void Clear() { _modifiers.clear(); }
  /// Takes the room the first modifier would take, now (nothing changes for Apply).
  void MakeRoom();

  /// The entries in application order.
  const std::vector<Modifier*>& modifiers() const { return _modifiers; }

 private:
  std::vector<Modifier*> _modifiers;  // ascending weight, then insertion order
};
