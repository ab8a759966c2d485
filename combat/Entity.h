// Entity: a damagable that carries the thirteen stats, the effects applied to it, heals itself
// over time by its HealthRegen stat, and dies once when its health runs out. The spaceship is
// the concrete entity of the game; everything else reads stats from attackers as Entity.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "combat/ADamagable.h"
#include "combat/Effect.h"
#include "combat/StatModifier.h"
#include "combat/StatType.h"
#include "runtime/core/Recycling.h"

class Template;
class Timer;

/// An entity's stats: one StatModifier per StatType once the stat tables have filled it.
// Its nodes come from recycled storage: enemies get a fresh map each (and each wave), so the
// heap would otherwise serve every spawn.
using StatMap = std::map<StatType, StatModifier, std::less<StatType>,
                         RecyclingAllocator<std::pair<const StatType, StatModifier>>>;

class Entity : public ADamagable {
  COMPONENT(Entity)

 public:
  /// Seconds of game time between two passive heals.
  static constexpr float REGEN_INTERVAL = 5.0f;
  /// A passive heal must exceed this (the 32-bit 0.1, widened) to happen at all.
  static constexpr double REGEN_THRESHOLD = static_cast<double>(0.1f);

  /// The stats. Shared by reference on purpose: the stat tables replace the whole map object,
  /// a new player hull is handed the old hull's map object itself, and a shot in flight may keep
  /// its dead shooter's stats alive. Never null after construction unless a caller sets it so.
  std::shared_ptr<StatMap> statModifiers =
      std::allocate_shared<StatMap>(RecyclingAllocator<StatMap>{});
  /// Live effects on this entity by name. Entries of effects destroyed meanwhile read as none.
  std::map<std::string, Ref<Effect>, std::less<std::string>,
           RecyclingAllocator<std::pair<const std::string, Ref<Effect>>>>
      effects;

  /// If health is above 0: lowers it, and calls Die() when that takes it to 0 or below.
  /// Does nothing once health is 0 or below, so Die() runs once.
  void Damage(float damage) override;
  /// Called once by the killing Damage. Empty here.
  virtual void Die() {}

  /// Applies the effect template `effect` (its root carries an Effect) on behalf of `from`
  /// (may be null). A held effect of the same name and a level >= the template's is refreshed
  /// and kept; a lower one is destroyed (end of frame) and replaced by a new instance made as a
  /// child of this object, which then gets Init(from, this).
  void AddEffect(Entity* from, const Template* effect);

  /// Starts the passive-healing chain: a first heal now, then one every REGEN_INTERVAL.
  void OnStart() override;
  /// The per-frame step; empty here, derived entities call it first.
  void OnUpdate() override {}
  /// Stops the passive-healing timer, then the base destruction step.
  void OnDestroy() override;

 private:
  void PassiveHeal();
  std::shared_ptr<Timer> _regenTimer;
};
