#include "combat/Projectile.h"

#include "combat/ADamagable.h"
#include "combat/ProjectileSO.h"
#include "combat/ShotFlights.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"

REGISTER_COMPONENT(Projectile, 0);

void Projectile::Init(Entity* shooter, float damage) {
  AProjectile::Init(shooter, damage);
  distance = PATH_LENGTH;
  hits.fill(nullptr);
  hitCount = 0;
  remainingDistance = distance;
  startPoint = transform().position();
  endPoint = startPoint + transform().forward() * distance;
  if (_flightSlot >= 0)
    if (ShotFlights* flights = ShotFlights::Instance()) flights->Launched(*this);
}

void Projectile::OnEnable() {
  AProjectile::OnEnable();
  ShotFlights::Of(gameObject().scene()).Add(*this);
}

void Projectile::OnDisable() {
  if (ShotFlights* flights = ShotFlights::Instance()) flights->Remove(*this);
  AProjectile::OnDisable();
}

void Projectile::Fly(Transform& at) {
  if (remainingDistance <= 0 || !settings) return;
  // The position trails the distance count by one frame: the first check is at the start.
  const float t = mathf::Clamp01(1 - remainingDistance / distance);
  at.SetPosition(mathf::Lerp(startPoint, endPoint, t));
  remainingDistance -= Time::deltaTime() * settings->speed;
  CheckForHit();
  // An end set by this frame's hit lies ahead, so only an earlier one is reached here.
  if (remainingDistance <= 0 || EndReached()) Destroy();
}

void Projectile::CheckForHit() {
  if (!settings) return;
  // On the stack: a member buffer would be one more cache line per shot per frame.
  Collider* found = nullptr;
  if (Physics::OverlapSphere(transform().position(), settings->radius, &found, 1,
                             settings->layerHit) == 0)
    return;
  Collider& hit = *found;
  ADamagable* target = hit.gameObject().GetComponent<ADamagable>();
  if (!target) {
    // An obstacle stops only shots that show a hit effect.
    if (settings->fxHit) {
      SpawnHitEffect(hit);
      Destroy();
    }
    return;
  }
  for (int i = 0; i < hitCount; ++i)
    if (hits[static_cast<size_t>(i)] == target) return;
  if (hitCount == MAX_HITS) return;
  hits[static_cast<size_t>(hitCount++)] = target;
  OnHit(target);
  if (settings->fxHit) SpawnHitEffect(hit);
}

void Projectile::SpawnHitEffect(Collider& hit) {
  const Vec3 at = transform().position();
  Vec3 out = at - hit.ClosestPoint(at);
  out.y = 0;
  // Inside the shape the closest point is the shot itself: face back along the flight.
  if (glm::length(out) < mathf::EPSILON) out = -transform().forward();
  Instantiate(*settings->fxHit, at, mathf::LookRotation(glm::normalize(out), mathf::UP));
}
