#include "combat/AProjectile.h"

#include "combat/ADamagable.h"
#include "combat/Damage.h"
#include "combat/Entity.h"
#include "combat/EventSO.h"
#include "combat/ProjectileSO.h"
#include "runtime/core/Runtime.h"

void AProjectile::Describe(Fields& f) {
  f("onHit", onHit);
  f.Required("settings", settings);
}

void AProjectile::Init(Entity* shooter, float damage) {
  owner = Attacker::Of(shooter);
  damages = damage;
  if (settings) InvokeCallback(settings->lifeTime, [this] { Destroy(); });
}

void AProjectile::OnHit(ADamagable* damagable) {
  Entity* shooter = owner.entity.Get();
  if (damagable && static_cast<ADamagable*>(shooter) != damagable) {
    if (onHit) onHit->Invoke(Damage::Entities{owner.entity, dynamic_cast<Entity*>(damagable)});
    DamageHandler::Damage(owner, damagable, damages, Damage::Type::Normal);
  }
  if (settings && settings->destroyDelay > 0)
    InvokeCallback(settings->destroyDelay, [this] { Destroy(); });
  else
    Destroy();
}

void AProjectile::Destroy() {
  if (!gameObject().destroyMarked()) ::Destroy(&gameObject());
}
