#include "enemies/AEnemy.h"

#include "enemies/EnnemiesManager.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Rigidbody.h"

REGISTER_COMPONENT(BaseEnemy, 0);

void AEnemy::Describe(Fields& f) {
  f.Required("ship", ship);
  f.Required("rb", rb);
  f.Range("speed", speed, 0, 1e4);
  f.Range("speedRotate", speedRotate, 0, 1e4);
  f("typeEnemy", typeEnemy);
}

void AEnemy::OnStart() {
  if (Player* p = player()) _target = &p->transform();
  if (Spaceship* s = ship.Get()) {
    if (s->detector) s->detector->onFoundTargets.Add(this, &AEnemy::OnDetection);
    s->sHealth.AddListener(this, &AEnemy::OnLifeChanged);
  }
  if (EnnemiesManager* m = EnnemiesManager::Instance()) m->RegisterEnnemies(this);
  if (Game* g = game())
    _stateListener = g->onStateChange().Add(this, [this](Game::States s) {
      if (s == Game::States::Home) Destroy(&gameObject());
    });
}

void AEnemy::OnDestroy() {
  // A destroyed owner's listener would be dropped anyway, but only at the event's next sweep.
  if (Game* g = game()) g->onStateChange().Remove(_stateListener);
  _stateListener = {};
}

void AEnemy::OnUpdate() {
  const float dt = Time::deltaTime();
  if (knockbackTimer > 0) {
    knockbackTimer -= dt;
    return;
  }
  Transform* target = _target.Get();
  if (!target) return;
  _lookPos = target->position();
  Transform& t = transform();
  const Vec3 towards = _lookPos - t.position();
  if (glm::length(Vec3(towards.x, 0, towards.z)) > mathf::EPSILON) Turn(t, towards, dt);
  if (Spaceship* s = ship.Get()) s->UpdateZRotation(towards);
}

void AEnemy::Turn(Transform& t, const Vec3& towards, float dt) {
  const Quat q = t.rotation();
  const float k = mathf::Clamp01(dt * speedRotate);
  LastTurn& last = _lastTurn;
  if (!last.known || !mathf::SameBits(last.from, q) || !mathf::SameBits(last.towards, towards) ||
      !mathf::SameBits(last.k, k))
    last = {q, towards, k, TurnTo(q, towards, k), true};
  t.SetRotation(last.to);
}

// Raw yaw values in [0, 360), blended without wrap-around: 350 → 10 turns through 180.
Quat AEnemy::TurnTo(const Quat& from, const Vec3& towards, float k) {
  const float b = mathf::EulerYaw(mathf::LookRotation(towards, mathf::UP));
  if (from.x == 0 && from.z == 0) {
    // A ship that only yaws (every one, unless something tilted it): its pitch and roll read
    // 0, so its new rotation is the yaw alone.
    const float a = mathf::EulerYaw(from);
    return mathf::AngleAxis(a + (b - a) * k, mathf::UP);
  }
  const Vec3 euler = mathf::EulerAngles(from);
  return mathf::Euler(Vec3(euler.x, euler.y + (b - euler.y) * k, euler.z));
}

void AEnemy::OnFixedUpdate() {
  if (knockbackTimer > 0) return;
  Game* g = game();
  if (!g || g->state() != Game::States::Playing) return;
  Transform* target = _target.Get();
  Rigidbody* body = rb.Get();
  if (!target || !body) return;
  const float d = glm::length(target->position() - transform().position());
  if (d >= OUT_OF_RANGE) {
    if (EnnemiesManager* m = EnnemiesManager::Instance())
      m->EnemyOutOfRange(this);
    else
      Destroy(&gameObject());
    return;
  }
  if (d < PARK_DISTANCE) {
    body->SetVelocity(Vec3(0));
    return;
  }
  const float step = mathf::Clamp01(Time::deltaTime());
  body->SetVelocity(mathf::Lerp(body->velocity(), transform().forward() * speed, step));
}

void AEnemy::Knockback(const Vec3& origin, float force, float radius, float time) {
  knockbackTimer = time;
  Vec3 v = transform().position() - origin;
  v.y = 0;
  const float push = radius != 0 ? std::fabs(glm::length(v) / radius - 2) : 0;
  if (Rigidbody* body = rb.Get())
    body->AddForce(mathf::Normalized(v) * force * push, ForceMode::VelocityChange);
}

void AEnemy::OnLifeChanged(float health) {
  if (health > 0) return;
  if (EnnemiesManager* m = EnnemiesManager::Instance()) m->EnemyIsDead(this);
  Destroy(&gameObject());
}

void AEnemy::OnDetection(DamagableList*) {
  // The enemy's guns do the aiming; the controller only hears the scan.
}
