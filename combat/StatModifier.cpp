#include "combat/StatModifier.h"

#include <algorithm>

double StatModifier::Apply(double baseValue) const {
  double value = baseValue;
  for (const Modifier* m : _modifiers) value = m->Apply(value);
  return value;
}

namespace {
// A stat usually gathers a few modifiers (its table row, then upgrades and effects): taking room
// for them at the first one spares the list growing again at each later purchase.
constexpr size_t FIRST_ROOM = 4;
}  // namespace

void StatModifier::MakeRoom() {
  if (_modifiers.capacity() < FIRST_ROOM) _modifiers.reserve(FIRST_ROOM);
}

void StatModifier::Add(Modifier& modifier) {
  if (_modifiers.capacity() == 0) _modifiers.reserve(FIRST_ROOM);
  // Walk back from the end: the new entry goes right after the first one not heavier than it.
  auto it = _modifiers.end();
  while (it != _modifiers.begin() && (*(it - 1))->weight > modifier.weight) --it;
  _modifiers.insert(it, &modifier);
}

void StatModifier::Remove(const Modifier& modifier) {
  auto it = std::find(_modifiers.begin(), _modifiers.end(), &modifier);
  if (it != _modifiers.end()) _modifiers.erase(it);
}
