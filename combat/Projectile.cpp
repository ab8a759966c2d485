/*
 * Lays out a shot's straight path, enters it in the scene's flight table and decides what an
 * overlapped collider does to it. The table flies the shot from its own copy of the path and end
 * time, so Init and OnHit notify it when they change these. Its step calls Struck, which may end
 * the shot.
 */
#include "combat/Projectile.h"

#include "combat/ADamagable.h"
#include "combat/ProjectileSO.h"
#include "combat/ShotFlights.h"
#include "player/Cam.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"

REGISTER_COMPONENT(Projectile, 0);

void Projectile::Init(Entity* shooter, float damage) {
  AProjectile::Init(shooter, damage);
  distance = PATH_LENGTH;
  hits.fill(nullptr);
  hitCount = 0;
  _remaining = distance;
  startPoint = transform().position();
  endPoint = startPoint + transform().forward() * distance;
  // Must follow the assignments above: a shot that joined the table when enabled has its older
  // fields copied there, and this call reads them again.
  if (ShotFlights* flights = ShotFlights::Instance()) flights->Launched(*this);
}

void Projectile::OnHit(ADamagable* damagable) {
  AProjectile::OnHit(damagable);
  if (ShotFlights* flights = ShotFlights::Instance()) flights->EndMoved(*this);
}

void Projectile::OnEnable() {
  AProjectile::OnEnable();
  ShotFlights::Of(gameObject().scene()).Add(*this);
}

void Projectile::OnDisable() {
  if (ShotFlights* flights = ShotFlights::Instance()) flights->Remove(*this);
  AProjectile::OnDisable();
}

float Projectile::remainingDistance() const {
  const ShotFlights* flights = ShotFlights::Instance();
  return flights ? flights->RemainingOf(*this, _remaining) : _remaining;
}

Vec3 Projectile::flightPosition() const {
  const ShotFlights* flights = ShotFlights::Instance();
  return flights ? flights->PositionOf(*this) : transform().position();
}

void Projectile::Fly() {
  if (ShotFlights* flights = ShotFlights::Instance()) flights->FlyNow(*this);
}

void Projectile::Struck(Collider& hit) {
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
  // Recorded before OnHit runs, so the target already counts as hit during that call.
  hits[static_cast<size_t>(hitCount++)] = target;
  OnHit(target);
  if (settings->fxHit) SpawnHitEffect(hit);
}

void Projectile::SpawnHitEffect(Collider& hit) {
  // Sparks are for the eye alone: a run that never draws spawns none.
  if (!Cam::Seen()) return;
  const Vec3 at = transform().position();
  Vec3 out = at - hit.ClosestPoint(at);
  // Only the horizontal direction is kept: a shot at (0, 1, 0) with closest point (0, 0, 2) gives
  // (0, 0, -2), so the effect faces -z. A contact straight above or below leaves zero and takes
  // the fallback.
  out.y = 0;
  // Inside the shape the closest point is the shot itself: face back along the flight.
  if (glm::length(out) < mathf::EPSILON) out = -transform().forward();
  Instantiate(*settings->fxHit, at, mathf::LookRotation(glm::normalize(out), mathf::UP));
}
