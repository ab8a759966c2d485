#include "player/Spaceship.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "combat/CombatEvents.h"
#include "combat/FXEventSO.h"
#include "combat/Turret.h"
#include "foundation/Comfort.h"
#include "game/Game.h"
#include "loot/ItemSpawner.h"
#include "player/Cam.h"
#include "player/ColorSO.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/ShapeRenderer.h"
#include "runtime/tween/Tweens.h"
#include "upgrades/Shield.h"

REGISTER_COMPONENT(Spaceship, 0);

namespace {
constexpr float MAX_BANK = 45.0f;
constexpr float FLASH_TIME = 0.35f;
constexpr float DEATH_SHAKE_TIME = 0.1f;
constexpr float DEATH_SHAKE_AMPLITUDE = 5;
constexpr float DEATH_SHAKE_FREQUENCY = 10;
}  // namespace

void Spaceship::Describe(Fields& f) {
  Entity::Describe(f);
  f("settings", settings);
  f("detector", detector);
  f("damages", damages);
  f("turrets", turrets);
  f("flashHit", flashHit);
  f("flashHeal", flashHeal);
  f("renderers", renderers);
  f("shield", shield);
  f("exhausts", exhausts);
}

void Spaceship::OnCreate() {
  Entity::OnCreate();
  // A new hull starts at the end of its deceleration phase.
  _timer = settings ? settings->decelerationSpeed : 0;
  for (Ref<Turret>& turret : turrets)
    if (turret) turret->Init(this);
}

void Spaceship::OnUpdate() {
  Entity::OnUpdate();
  if (!settings) return;
  float phase =
      _status == Status_e::Moving ? settings->accelerationSpeed : settings->decelerationSpeed;
  if (_timer < phase) _timer = std::min(phase, _timer + Time::deltaTime());
  // Enemy hulls have no exhausts: a thousand of them need not weigh their speed each frame,
  // and once the phase has run out such a hull has nothing to do until its status changes
  // (the entity below updates nothing; a subclass might, so only this class parks).
  if (exhausts.empty()) {
    if (_timer >= phase && typeid(*this) == typeid(Spaceship)) ParkHooks(HOOK_UPDATE);
    return;
  }
  const float thrust = Thrust();
  for (Ref<ParticleSystem>& exhaust : exhausts)
    if (ParticleSystem* p = exhaust.Get()) p->rateScale = thrust;
}

float Spaceship::Thrust() const {
  if (!settings || !(settings->maxSpeed > 0)) return 0;
  return std::clamp(GetSpeed() / settings->maxSpeed, 0.0f, 1.0f);
}

void Spaceship::OnDestroy() {
  if (Shield* s = shield.Get()) Destroy(&s->gameObject());
  Entity::OnDestroy();
}

void Spaceship::ChangeStatus(Status_e status) {
  Game* g = game();
  if (!g || g->state() != Game::States::Playing) return;
  _timer = 0;
  _status = status;
  WakeHooks(HOOK_UPDATE);
}

float Spaceship::MaxSpeed() const {
  if (!settings) return 0;
  if (!statModifiers) return settings->maxSpeed;
  auto stat = statModifiers->find(StatType::MoveSpeed);
  return stat == statModifiers->end() ? settings->maxSpeed
                                      : static_cast<float>(stat->second.Apply(settings->maxSpeed));
}

float Spaceship::GetSpeed() const {
  if (health() <= 0 || !moving || !settings) return 0;
  const float top = MaxSpeed();
  if (_status == Status_e::Moving) {
    float d = settings->accelerationSpeed;
    return top * settings->acceleration.Evaluate(d > 0 ? _timer / d : 1);
  }
  float d = settings->decelerationSpeed;
  return top * settings->deceleration.Evaluate(d > 0 ? _timer / d : 1);
}

void Spaceship::UpdateZRotation(const Vec3& direction) {
  if (!settings) return;
  Bank(mathf::SignedAngle(transform().forward(), direction, mathf::UP));
}

void Spaceship::Bank(float turn) {
  if (!settings) return;
  // A quarter of the remaining turn, at most 45°; a turn to the right lowers the right wing.
  const float target =
      turn == 0 ? 0.0f
                : -MAX_BANK * (turn > 0 ? 1.0f : -1.0f) * std::min(std::fabs(turn) / 180.0f, 1.0f);
  Transform& t = transform();
  const Quat& q = t.localRotation();
  Roll& r = _roll;
  if (!r.known || !mathf::SameBits(q, r.set)) {
    if (q.x != 0 || q.y != 0) return BankAnyRotation(target);
    // A roll alone about the hull's forward axis, read as an angle in (-180, 180].
    const float deg = 2.0f * std::atan2(q.z, q.w) * mathf::RAD2DEG;
    r = {deg > 180.0f ? deg - 360.0f : deg <= -180.0f ? deg + 360.0f : deg, q, true};
  }
  // Both rolls lie about one axis within 180° of each other, so turning the rotation towards
  // the target by at most this much is moving the angle by as much.
  const float roll =
      mathf::MoveTowards(r.degrees, target, settings->angularSpeed * Time::deltaTime());
  // Level, leaning as far as the turn asks, or following a turn that hardly changes.
  if (std::fabs(roll - r.degrees) < BANK_STEP) return;
  r.degrees = roll;
  const float half = roll * (0.5f * mathf::DEG2RAD);
  r.set = Quat(std::cos(half), 0.0f, 0.0f, std::sin(half));  // about forward, as AngleAxis
  t.SetLocalRotation(r.set);
}

void Spaceship::BankAnyRotation(float target) {
  Transform& t = transform();
  const Quat to = target == 0 ? mathf::IDENTITY : mathf::AngleAxis(target, mathf::FORWARD);
  t.SetLocalRotation(
      mathf::RotateTowards(t.localRotation(), to, settings->angularSpeed * Time::deltaTime()));
  _roll.known = false;
}

void Spaceship::Damage(float damage) {
  Entity::Damage(damage);
  FlashColor(flashHit, FLASH_TIME);
}

void Spaceship::Heal(float amount) {
  Entity::Heal(amount);
  PlayVFX("Heal");
  FlashColor(flashHeal, FLASH_TIME);
}

void Spaceship::Die() {
  Entity::Die();
  if (Cam* c = cam()) c->Shake(DEATH_SHAKE_TIME, DEATH_SHAKE_AMPLITUDE, DEATH_SHAKE_FREQUENCY);
  PlayVFX("Death");
  const Vec3 at = transform().position();
  // A wreck's parts only fly for the eye: a run that never draws leaves none to walk.
  if (settings && settings->destroyedShip && Cam::Seen())
    Instantiate(*settings->destroyedShip, at, transform().rotation());
  DropLoot();
  CombatEvents::onDeath().Invoke(at);
  if (settings) settings->deathSound.Play();
  if (Shield* s = shield.Get()) Destroy(&s->gameObject());
  Destroy(&gameObject());
}

void Spaceship::DropLoot() {
  // The loot of this hull type, scattered around where it died.
  if (ItemSpawner* spawner = ItemSpawner::Instance(); spawner && settings)
    spawner->SpawnLoot(settings->droptable, transform().position());
}

void Spaceship::PlayVFX(const std::string& name) {
  PlayVFX(name, transform());
}

void Spaceship::PlayVFX(const std::string& name, Transform& parent) {
  // A hull's effects are particles and glows alone: a run that never draws spawns none.
  if (!settings || !Cam::Seen()) return;
  if (const FXEventSO* fx = settings->FindVFX(name)) fx->Instantiate(parent);
}

void Spaceship::FlashColor(const ColorSO* color, float time) {
  // Only the picture shows a flash: a run that never draws tweens no colour on every hit.
  if (!color || !Cam::Seen()) return;
  // Reduced flashes go only part of the way, so a hull never turns full white.
  const float strength = Comfort::ReducedFlashes() ? color->reducedStrength : 1.0f;
  for (Ref<ShapeRenderer>& ref : renderers) {
    ShapeRenderer* r = ref.Get();
    if (!r) continue;
    // A new flash completes the running one first, so flashes never stack.
    Tweens::Kill(r, true);
    r->emissionColor = Color::Black();
    const Color blink = Color::Lerp(r->color, color->blink, strength);
    const Color emission = Color::Lerp(Color::Black(), color->blinkEmission, strength);
    Tween::To([r] { return r->color; }, [r](Color c) { r->color = c; }, blink, time)
        .SetEase(Ease::Flash, 2)
        .SetTarget(r);
    Tween::To([r] { return r->emissionColor; }, [r](Color c) { r->emissionColor = c; }, emission,
              time)
        .SetEase(Ease::Flash, 2)
        .SetTarget(r);
  }
}
