// ADamagable: anything in the scene with health that can be damaged and healed. Turrets,
// projectiles, the detector and the damage resolver address their targets through it.
//
// Health is held in an observable value, so listeners (health bars, controllers) run only when
// it actually changes. Health is never clamped at 0: a killing blow may leave it negative.
#pragma once

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"
#include "foundation/VtEvent.h"
#include "runtime/core/Fields.h"
#include "runtime/physics/Collider.h"

class ADamagable : public VTBehaviour {
 public:
  /// The maximum health. Authored on the template; the stat tables and upgrades recompute it.
  float maxHealth = 0;
  /// The current health; its change event carries the new value. Never replaced.
  VtEvent<float> sHealth;
  /// Raised by Heal with the amount actually healed (may be 0, or negative above the maximum).
  Action<float> healTaken;
  /// The collider on this object, found in the creation step (none if it has none); sizes
  /// floating damage numbers.
  Ref<Collider> coll;

  /// Current health (sHealth's value).
  float health() const { return sHealth.Value(); }
  /// Writes sHealth; listeners run only if the value changes.
  void SetHealth(float value) { sHealth.SetValue(value); }
  /// health / maxHealth; negative after a killing blow.
  float percent() const { return health() / maxHealth; }

  /// Lowers health by `damage`. No clamping, no check.
  virtual void Damage(float damage);
  /// Heals min(amount, maxHealth - health), then raises healTaken with that amount. Never lifts
  /// health above maxHealth; above it, health drops to maxHealth.
  virtual void Heal(float amount);

  /// VTBehaviour's creation step, then finds coll.
  void OnCreate() override;
  /// Each time the component is enabled: health <- maxHealth.
  void OnEnable() override;
  /// Serialised: maxHealth.
  void Describe(Fields& f) override;
};
