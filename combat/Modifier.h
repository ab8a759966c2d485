// Modifier: one operand of a stat — add, multiply or add a percentage of the running value.
// Authored inline in stat tables, upgrades and effects as { "weight": 1, "type": "Per",
// "value": 0.25 }.
//
// Identity matters: stat lists hold modifiers by address (see StatModifier), so the object that
// was added is the one its owner rewrites and later removes. A copy is a different modifier.
#pragma once

#include <cstdint>

#include "runtime/core/Fields.h"

class Modifier {
 public:
  enum class Type : int32_t { Add = 0, Mul = 1, Per = 2 };

  /// Place in a stat's list: lower weights are applied first.
  int32_t weight = 0;
  Type type = Type::Add;
  /// The operand; its owner may rewrite it at any time (it shows in the next Apply).
  double value = 0;

  /// The modifier applied to `baseValue`: Add base + value, Mul base × value,
  /// Per base + base × value.
  double Apply(double baseValue) const;

  /// Serialised as weight, type, value.
  void Describe(Fields& f);
};

ENUM_NAMES(Modifier::Type, {"Add", 0}, {"Mul", 1}, {"Per", 2});
