// StatType: the thirteen stats every fighting ship carries. Authored data names a stat by its
// name or by its number, so the numbers are fixed and must never be reordered.
#pragma once

#include <cstdint>

#include "runtime/core/Fields.h"

enum class StatType : int32_t {
  Health = 0,
  MoveSpeed = 1,
  Damages = 2,
  Crits = 3,
  CritsDamage = 4,
  AttackSpeed = 5,
  HealthRegen = 6,
  LifeSteal = 7,
  Defense = 8,
  KnockBack = 9,
  XPwon = 10,
  EffectDamage = 11,
  EffectDuration = 12,
};

/// Number of StatType values; they run 0 .. STAT_TYPE_COUNT - 1 without gaps.
inline constexpr int STAT_TYPE_COUNT = 13;

ENUM_NAMES(StatType, {"Health", 0}, {"MoveSpeed", 1}, {"Damages", 2}, {"Crits", 3},
           {"CritsDamage", 4}, {"AttackSpeed", 5}, {"HealthRegen", 6}, {"LifeSteal", 7},
           {"Defense", 8}, {"KnockBack", 9}, {"XPwon", 10}, {"EffectDamage", 11},
           {"EffectDuration", 12});
