// UpgradeType: the three families of upgrades. An upgrade planet offers one family; the upgrade
// catalogue files each upgrade under one. The upgrade asset class takes this enum as its own
// (`UpgradeSO::UpgradeType`) when it joins.
#pragma once

#include "runtime/core/Fields.h"

enum class UpgradeType { Damage = 0, Health = 1, Utility = 2 };

ENUM_NAMES(UpgradeType, {"Damage", 0}, {"Health", 1}, {"Utility", 2});

/// The family's name as written in assets ("Damage").
inline const char* ToString(UpgradeType type) {
  switch (type) {
    case UpgradeType::Damage:
      return "Damage";
    case UpgradeType::Health:
      return "Health";
    case UpgradeType::Utility:
      return "Utility";
  }
  return "?";
}
