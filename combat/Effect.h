// Effect: a named, levelled behaviour that lives on an entity, made from a template by
// Entity::AddEffect as a child of the entity's object. One effect per name per entity; a higher
// level replaces a lower one, an equal or lower level refreshes the one already there.
//
// This is the part of an effect that entities rely on: its key, its level and the two calls
// AddEffect makes. The timed behaviour (lifetime, ticks, event hooks, stat modifiers and the
// component kinds) is built on top of it in this same class later; until then concrete effects
// derive from it.
#pragma once

#include <string>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Entity;

class Effect : public VTBehaviour {
 public:
  /// Key of the effect in an entity's `effects` map.
  std::string Name;
  /// A higher level replaces a lower one of the same name.
  int level = 0;

  /// The entity responsible for the effect (set by Init; may read as none).
  Ref<Entity> from;
  /// The entity the effect sits on (set by Init).
  Ref<Entity> entity;

  /// Starts the effect: records `from` (may be null) and the carrier `to`.
  virtual void Init(Entity* from, Entity* to);
  /// A second application of the same name at a level not above this one.
  virtual void Refresh() {}

  /// Serialised: Name, level.
  void Describe(Fields& f) override;
};
