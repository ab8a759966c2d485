/*
 * Carries a shot from Init, which fixes its attacker, damage and end time, through OnHit, which
 * can only bring that end nearer, to Destroy.
 */
#include "combat/AProjectile.h"

#include <algorithm>

#include "combat/ADamagable.h"
#include "combat/Damage.h"
#include "combat/Entity.h"
#include "combat/EventSO.h"
#include "combat/ProjectileSO.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

namespace {
// An end that falls due within this much of a frame boundary comes in that frame.
constexpr double TIME_SLACK = 1e-6;
}  // namespace

void AProjectile::Describe(Fields& f) {
  f("onHit", onHit);
  f.Required("settings", settings);
}

void AProjectile::Init(Entity* shooter, float damage) {
  owner = Attacker::Of(shooter);
  damages = damage;
  _endTime = settings ? Time::timeAsDouble() + settings->lifeTime : NO_END;
}

void AProjectile::OnHit(ADamagable* damagable) {
  Entity* shooter = owner.entity.Get();
  // A shooter that is gone reads as null here, so any real target then passes the test.
  if (damagable && static_cast<ADamagable*>(shooter) != damagable) {
    // Raised before the damage is dealt, so listeners still see the target's health from before
    // this hit.
    if (onHit) onHit->Invoke(Damage::Entities{owner.entity, dynamic_cast<Entity*>(damagable)});
    DamageHandler::Damage(owner, damagable, damages, Damage::Type::Normal);
  }
  // With 5 s left, a destroyDelay of 1 ends the shot in 1 s; with 0.5 s left, nothing changes.
  if (settings && settings->destroyDelay > 0)
    _endTime = std::min(_endTime, Time::timeAsDouble() + settings->destroyDelay);
  else
    Destroy();
}

bool AProjectile::Reached(double time) {
  return Time::timeAsDouble() >= time - TIME_SLACK;
}

void AProjectile::Destroy() {
  // The leading :: picks the free function; a plain Destroy would find this member.
  if (!gameObject().destroyMarked()) ::Destroy(&gameObject());
}
