#include "combat/Turret.h"

#include <typeinfo>

#include "combat/AProjectile.h"
#include "combat/CombatEvents.h"
#include "combat/Entity.h"
#include "player/Cam.h"
#include "player/Spaceship.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/render/ParticleBurst.h"

REGISTER_COMPONENT(Turret, 0);
REGISTER_COMPONENT(BasicTurret, 0);
REGISTER_COMPONENT(AnimatedTurret, 0);

namespace {
const char* const SHOOTING = "Shooting";

void PlayBursts(Transform& t) {
  if (ParticleBurst* b = t.gameObject().GetComponent<ParticleBurst>()) b->Play();
  for (Transform* child : t.children()) PlayBursts(*child);
}
}  // namespace

void Turret::Describe(Fields& f) {
  f.Range("fireRate", fireRate, 0.01, 3600);
  f.Range("bulletNb", bulletNb, -1000, 1000);
  f.Required("projectile", projectile);
  f("firePoint", firePoint);
  f("muzzleFX", muzzleFX);
  f("shotSound", shotSound);
}

void Turret::OnCreate() {
  VTBehaviour::OnCreate();
  _ownList.clear();
  damagables = &_ownList;
  if (bulletNb >= 0) bulletNb = 1;
}

void Turret::OnStart() {
  UpdateFireRate();
  lastShoot = fireRate;
}

void Turret::Init(Spaceship* entity) {
  ship = entity;
  if (entity && entity->detector)
    entity->detector->onFoundTargets.Add(this, &Turret::OnTargetDetection);
}

void Turret::OnTargetDetection(DamagableList* list) {
  damagables = list ? list : &_ownList;
  // Only a scan fills a target list, and every scan lands here.
  if (HasTargets()) WakeHooks(HOOK_UPDATE);
}

void Turret::ParkWithoutTargets(const std::type_info& cls) {
  // A subclass's own update may do more than this one, so only the exact class parks.
  if (typeid(*this) == cls) ParkHooks(HOOK_UPDATE);
}

void Turret::UpdateFireRate() {
  Spaceship* s = ship.Get();
  if (!s || !s->statModifiers) return;
  auto it = s->statModifiers->find(StatType::AttackSpeed);
  if (it != s->statModifiers->end()) fireRate = static_cast<float>(it->second.Apply(1));
}

void Turret::Shoot() {
  if (Time::time() - lastShoot < fireRate) return;
  lastShoot = Time::time();
  if (ParticleBurst* fx = muzzleFX.Get(); fx && Cam::Seen()) PlayBursts(fx->transform());
  // Shots sit one unit apart across the fire point: 3 shots at -1, 0, +1; 2 at -1, 0.
  for (int i = 0; i < bulletNb; ++i) FireShot(static_cast<float>(i - bulletNb / 2));
  UpdateFireRate();
  Transform& muzzle = firePoint ? *firePoint.Get() : transform();
  CombatEvents::onShot().Invoke(muzzle.position());
  shotSound.Play();
}

void Turret::FireShot(float offset) {
  if (!projectile) return;
  Transform& muzzle = firePoint ? *firePoint.Get() : transform();
  Vec3 position = muzzle.position() + muzzle.right() * offset;
  position.y = 0;
  GameObject* go = Instantiate(*projectile, position, muzzle.rotation());
  // Flattened onto the play plane.
  Vec3 forward = go->transform().forward();
  forward.y = 0;
  if (glm::length(forward) > mathf::EPSILON)
    go->transform().SetRotation(mathf::LookRotation(glm::normalize(forward), mathf::UP));
  AProjectile* shot = go->GetComponent<AProjectile>();
  Spaceship* owner = ship.Get();
  if (shot) shot->Init(owner, owner ? owner->damages : 0);
}

void Turret::OnUpdate() {
  // Targets destroyed since the last scan are dropped before the look-at reads them.
  if (!damagables) return;
  for (size_t i = damagables->size(); i-- > 0;)
    if (!(*damagables)[i]) damagables->erase(damagables->begin() + static_cast<long>(i));
  if (damagables->empty()) return;
  // LookAt leaves the turret as it is when the target sits on it.
  transform().LookAt((*damagables)[0]->transform().position());
  Shoot();
}

void BasicTurret::OnUpdate() {
  if (HasTargets())
    Shoot();
  else
    ParkWithoutTargets(typeid(BasicTurret));
}

void AnimatedTurret::Describe(Fields& f) {
  Turret::Describe(f);
  f.Required("animator", animator);
}

void AnimatedTurret::OnUpdate() {
  const bool shooting = HasTargets();
  if (Animator* a = animator.Get()) a->SetBool(SHOOTING, shooting);
  // Once "Shooting" reads false, and nothing else sets it, the next updates would change nothing.
  if (shooting)
    Shoot();
  else
    ParkWithoutTargets(typeid(AnimatedTurret));
}
