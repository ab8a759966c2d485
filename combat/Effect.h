// Effect: a named, levelled bundle of small behaviours living on an entity, made from a template
// by Entity::AddEffect as a child of the entity's object. One effect per name per entity; a
// higher level replaces a lower one, an equal or lower level refreshes the one already there.
//
// Its behaviours are polymorphic components authored inline, each with a "kind":
//   "components": [ { "kind": "ELifetime", "time": 3, "refreshable": true },
//                   { "kind": "ETick", "rate": 1 }, { "kind": "EDamage", "damages": 5 } ]
// Every instance holds deep copies of its template's components. They act at four moments:
// Init, Apply (on a tick or an event), Refresh and Remove (when the effect's object goes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Entity;
class Timer;
class EffectComponent;

class Effect : public VTBehaviour {
  COMPONENT(Effect)

 public:
  /// One authored component, owned by the effect and deep-copied with the template.
  struct Wrapper {
    std::unique_ptr<EffectComponent> component;
  };

  Effect();
  ~Effect() override;

  /// Key of the effect in an entity's `effects` map.
  std::string Name;
  /// A higher level replaces a lower one of the same name.
  int level = 0;
  /// The entity responsible for the effect (whose effect stats apply); set by Init.
  Ref<Entity> from;
  /// The entity the effect sits on; set by Init.
  Ref<Entity> entity;
  /// The behaviours, in authored order.
  std::vector<Wrapper> components;
  /// The running lifetime, or none.
  std::shared_ptr<Timer> destroyTimer;

  /// Records who is responsible and the carrier, then runs every component's Init.
  virtual void Init(Entity* fromEntity, Entity* to);
  /// Runs every component's Apply on `target` (the carrier or another entity).
  void Apply(Entity* target);
  /// A second application of the same name at a level not above this one.
  virtual void Refresh();
  /// Runs every component's Remove on the carrier.
  void Remove();
  /// Starts the lifetime: after `lifetime` seconds of game time the effect leaves the carrier's
  /// map and its object is removed. 0 or less ends it at once, inside this call.
  void Destroy(float lifetime);
  /// Stops and clears the lifetime, if one runs.
  void StopDestroyTimer();

  /// Destruction step: Remove(), stop the lifetime, then the base step.
  void OnDestroy() override;
  /// Serialised: Name, level, components.
  void Describe(Fields& f) override;
  /// Keeps `count` free component lists of `each` entries on this thread (taken from the heap
  /// now): copies of an effect planted on a whole crowd's hulls at once then take none.
  static void ReserveComponentLists(size_t each, size_t count);

 private:
  bool _removed = false;
};

/// Loading ("kind" picks the class) and deep copying of one effect component.
template <>
struct FieldTraits<Effect::Wrapper> {
  static void Load(const Json& j, Effect::Wrapper& v, LoadContext& ctx);
  static void Copy(Effect::Wrapper& d, const Effect::Wrapper& s, CloneContext& ctx);
};
