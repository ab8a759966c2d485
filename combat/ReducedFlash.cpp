/*
 * Dims the particle emitters and shapes of its own object once, at creation, and only when reduced
 * flashes are chosen.
 */
#include "combat/ReducedFlash.h"

#include "foundation/Comfort.h"
#include "runtime/render/ParticleEmitter.h"
#include "runtime/render/ShapeRenderer.h"

// Before the effects of its object (priority 0) remember the colours they fade from.
REGISTER_COMPONENT(ReducedFlash, -1);

void ReducedFlash::Describe(Fields& f) {
  f.Range("intensity", intensity, 0, 1);
}

void ReducedFlash::OnCreate() {
  if (!Comfort::ReducedFlashes()) return;
  for (Component* c : gameObject().components()) {
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(c)) {
      emitter->startColor.a *= intensity;
      emitter->endColor.a *= intensity;
    } else if (auto* shape = dynamic_cast<ShapeRenderer*>(c)) {
      shape->color.a *= intensity;
      // The alpha is saved and put back so that only red, green and blue are scaled: at 0.35, an
      // emission of (2, 1, 0, 1) becomes (0.7, 0.35, 0, 1).
      const float a = shape->emissionColor.a;
      shape->emissionColor = shape->emissionColor * intensity;
      shape->emissionColor.a = a;
    }
  }
}
