// AProjectile: the base of shots. It keeps who fired it (with the shooter's stats, which stay
// readable after the shooter dies), its raw damage and its settings; it ends after its lifetime,
// and on each hit it raises its hit event and hands the target to the damage resolver. The end
// is a time on the game clock that the flight reads, not a timer of its own: thousands of shots
// in flight then cost the routine walk nothing.
#pragma once

#include "combat/DamageHandler.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class ADamagable;
class Entity;
class EventSO;
class ProjectileSO;

class AProjectile : public VTBehaviour {
 public:
  /// Raised at each hit with Damage::Entities { owner, target }; may be empty.
  const EventSO* onHit = nullptr;
  const ProjectileSO* settings = nullptr;
  /// Raw damage per hit, given by Init.
  float damages = 0;
  /// Who fired it, given by Init; `owner.entity` reads as none once that ship is gone.
  Attacker owner;

  /// Serialised: onHit, settings.
  void Describe(Fields& f) override;
  /// Stores the shooter and the damage, and sets the end settings->lifeTime seconds of game time
  /// from now (no end without settings).
  virtual void Init(Entity* shooter, float damage);
  /// Raises onHit and resolves the hit unless `damagable` is the owner; then ends the shot now,
  /// or destroyDelay seconds of game time later (an earlier end stays).
  virtual void OnHit(ADamagable* damagable);
  /// Removes the shot (end of frame); calling it again has no further effect.
  virtual void Destroy();
  /// True once the game clock has reached the shot's end. The flight asks it each frame after
  /// the one the end was set in, and calls Destroy().
  bool EndReached() const { return Reached(_endTime); }
  /// True once the game clock has reached `time` (seconds), within rounding noise: the clock sums
  /// its steps, so an end a whole number of frames away may read a hair beyond them.
  static bool Reached(double time);
  /// Game-clock time of the end, seconds; infinite until Init.
  double endTime() const { return _endTime; }

 private:
  double _endTime = NO_END;
  static constexpr double NO_END = 1e300;
};
