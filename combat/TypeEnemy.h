// TypeEnemy: the enemy kinds. The kind picks the template to spawn, the base stat table and the
// wave lists' entries. The enemy controller names it AEnemy::TypeEnemy; it lives here so the
// stat tables can be loaded before the enemies folder exists.
#pragma once

#include <cstdint>

#include "runtime/core/Fields.h"

enum class TypeEnemy : int32_t { A = 0, B = 1, C = 2, D = 3 };

ENUM_NAMES(TypeEnemy, {"A", 0}, {"B", 1}, {"C", 2}, {"D", 3});
