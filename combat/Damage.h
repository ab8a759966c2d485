// Damage: the shared vocabulary of hits — the damage types with their number colours, and the
// attacker–target pair carried by hit events.
#pragma once

#include <cstdint>

#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Object.h"

class Entity;

namespace Damage {

/// Projectiles always deal Normal; effects deal the type of their damage component.
enum class Type : int32_t { Normal = 0, Fire = 1, Ice = 2, Poison = 3, Electric = 4 };

/// The colour of floating numbers of one damage type.
struct Settings {
  Type type = Type::Normal;
  Color color = Color::White();
  /// Serialised as type, color.
  void Describe(Fields& f);
};

/// The data of hit events: who hit whom (`to` is none when the target is not an entity).
struct Entities {
  Ref<Entity> from;
  Ref<Entity> to;
};

}  // namespace Damage

ENUM_NAMES(Damage::Type, {"Normal", 0}, {"Fire", 1}, {"Ice", 2}, {"Poison", 3}, {"Electric", 4});
