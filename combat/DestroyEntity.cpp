#include "combat/DestroyEntity.h"

#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/tween/Tweens.h"

REGISTER_COMPONENT(DestroyEntity, 0);

void DestroyEntity::Describe(Fields& f) {
  f("force", force);
  f.Range("lifetime", lifetime, 0, 3600);
  f("decelerationCurve", decelerationCurve);
  f.Keep(_parts, KEPT_PARTS);
}

void DestroyEntity::OnCreate() {
  VTBehaviour::OnCreate();
  _parts.clear();
  // A wreck with more parts than the kept list holds takes a larger kept one, not the heap.
  VectorStore<DestroyedPart>::Ensure(_parts, transform().children().size());
  const Vec3 centre = transform().position();
  for (Transform* child : transform().children()) {
    DestroyedPart p;
    p.transform = child;
    // Drawn in this order: push, spin axis, spin speed.
    p.force = CosmeticRandom::Range(force.x, force.y);
    p.rotation = CosmeticRandom::insideUnitSphere();
    p.angle = CosmeticRandom::Range(-180.0f, 180.0f);
    p.direction = mathf::Normalized(child->position() - centre);
    p.startpos = child->position();
    // The strongest push flies longest.
    p.lifetime = force.y > 0 ? p.force / force.y * lifetime : 0;
    _parts.push_back(p);
  }
  ::Destroy(&gameObject(), lifetime + LINGER);
}

void DestroyEntity::OnUpdate() {
  for (DestroyedPart& p : _parts) p.Update(lifetime, decelerationCurve);
}

void DestroyEntity::DestroyedPart::Update(float maxLifetime, const Curve& curve) {
  if (lifetime <= 0) return;
  Transform* t = transform.Get();
  if (!t) return;
  const float dt = Time::deltaTime();
  lifetime -= dt;
  const float u = maxLifetime > 0 ? mathf::Clamp01(lifetime / maxLifetime) : 0;
  if (glm::length(rotation) > mathf::EPSILON)
    t->SetRotation(mathf::AngleAxis(angle * dt, glm::normalize(rotation)) * t->rotation());
  // Applied once per frame, not scaled by the frame time.
  t->Translate(direction * force * curve.Evaluate(1 - u));
  if (lifetime <= 0) Tweens::Scale(*t, 0.0f, SHRINK_TIME).SetEase(Ease::InBack);
}
