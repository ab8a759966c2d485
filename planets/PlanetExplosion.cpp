#include "planets/PlanetExplosion.h"

#include "enemies/AEnemy.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/ShapeRenderer.h"

REGISTER_COMPONENT(PlanetExplosion, 0);

void PlanetExplosion::Describe(Fields& f) {
  f.Range("lifeTime", lifeTime, 0.01, 60);
  f("force", force);
  f("radius", radius);
  f("scaleCurve", scaleCurve);
  f.Required("detectZone", detectZone);
  f("fade", fade);
  f("fadeCurve", fadeCurve);
  f.Keep(_alphas);
}

void PlanetExplosion::OnCreate() {
  VTBehaviour::OnCreate();
  _alphas.clear();
  // The kept list of a blast gone serves, or one large enough kept by another.
  VectorStore<float>::Ensure(_alphas, fade.size());
  for (const Ref<ShapeRenderer>& r : fade) _alphas.push_back(r ? r->color.a : 0);
}

void PlanetExplosion::OnUpdate() {
  _timer += Time::deltaTime();
  if (!fadeCurve.empty()) {
    float k = fadeCurve.Evaluate(Progress());
    for (size_t i = 0; i < fade.size(); ++i)
      if (ShapeRenderer* r = fade[i].Get()) r->color.a = _alphas[i] * k;
  }
  if (_timer >= lifeTime) Destroy(&gameObject());
}

void PlanetExplosion::OnFixedUpdate() {
  if (Transform* zone = detectZone.Get())
    zone->SetLocalScale(Vec3(scaleCurve.Evaluate(Progress())));
}

void PlanetExplosion::OnTriggerEnter(Collider& other) {
  // The player and everything else the zone sweeps over are left alone.
  if (AEnemy* enemy = other.gameObject().GetComponentInParent<AEnemy>())
    enemy->Knockback(transform().position(), force, radius, KNOCKBACK_TIME);
}
