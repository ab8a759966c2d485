#include "enemies/AEnemy.h"

#include <cmath>

#include "enemies/Bearing.h"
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

namespace {
// The turn from `yaw` to `aim` the short way, in (-180, 180]; both lie in [0, 360).
float TurnBetween(float yaw, float aim) {
  const float d = aim - yaw;
  return d > 180.0f ? d - 360.0f : d <= -180.0f ? d + 360.0f : d;
}

// The rotation of `yaw` degrees about up, as AngleAxis makes it.
Quat YawRotation(float yaw) {
  const float half = yaw * (0.5f * mathf::DEG2RAD);
  return Quat(std::cos(half), 0.0f, std::sin(half), 0.0f);
}
}  // namespace

void AEnemy::OnUpdate() {
  const float dt = Time::deltaTime();
  if (knockbackTimer > 0) {
    knockbackTimer -= dt;
    return;
  }
  Transform* target = _target.Get();
  if (!target) return;
  Spaceship* hull = ship.Get();
  // The hull's roll and pose are read last and lie elsewhere in memory: ask for them now, so
  // they come while the bearing and heading are worked out.
  if (hull) hull->FetchForBank();
  _lookPos = target->position();
  Transform& t = transform();
  const Vec3 towards = _lookPos - t.position();
  constexpr float NEAR2 = mathf::EPSILON * mathf::EPSILON;
  if (towards.x * towards.x + towards.z * towards.z <= NEAR2) {
    // On top of the player: no way to face, and the bank levels out.
    if (hull) hull->Bank(0);
    return;
  }
  const float aim = BearingOf(towards);
  Turn(t, aim, mathf::Clamp01(dt * speedRotate));
  if (hull)
    hull->Bank(_heading.known ? TurnBetween(_heading.yaw, aim)
                              : mathf::SignedAngle(t.forward(), towards, mathf::UP));
}

// Raw yaw values in [0, 360), blended without wrap-around: 350 → 10 turns through 180.
void AEnemy::Turn(Transform& t, float aim, float k) {
  Heading& h = _heading;
  const Quat q = t.rotation();
  if (!h.known || !mathf::SameBits(q, h.set)) {
    if (q.x != 0 || q.z != 0) {
      // Tilted by something else: keep its pitch and roll and blend the yaw alone.
      const Vec3 e = mathf::EulerAngles(q);
      t.SetRotation(mathf::Euler(Vec3(e.x, e.y + (aim - e.y) * k, e.z)));
      h.known = false;
      return;
    }
    const float yaw = mathf::EulerYaw(q);
    h = {yaw, yaw, q, true};
  }
  h.yaw += (aim - h.yaw) * k;
  // Closing in on the player's bearing, the last hundredths of a degree (a parked hull before a
  // player who holds still, a long straight chase) wait until they add up.
  if (std::fabs(h.yaw - h.setYaw) < HEADING_STEP) return;
  h.setYaw = h.yaw;
  h.set = YawRotation(h.yaw);
  t.SetRotation(h.set);
  // A parent's turn would give back other bits: read it back so the next frame compares true.
  if (t.parent()) h.set = t.rotation();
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
