#include "runtime/render/ParticleBurst.h"

#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

REGISTER_COMPONENT(ParticleBurst, 0);

void ParticleBurst::Describe(Fields& f) {
  ParticleEmitter::Describe(f);
  f("count", count);
  f("playOnEnable", playOnEnable);
  f("destroyWhenDone", destroyWhenDone);
}

void ParticleBurst::OnEnable() {
  ParticleEmitter::OnEnable();
  // Wait for the first update: a spawned effect is placed after its components are enabled.
  _pending = playOnEnable;
}

void ParticleBurst::Play() {
  WakeHooks(HOOK_UPDATE);
  _pending = false;
  _played = true;
  Emit(count);
}

void ParticleBurst::OnUpdate() {
  if (_pending) {
    Play();
    // Born this frame: not aged yet, so a burst is seen at full size once.
    return;
  }
  Simulate(Time::deltaTime());
  if (destroyWhenDone && _played && activeCount() == 0) {
    _played = false;
    Destroy(&gameObject());
  }
  // Nothing alive and nothing to fire: the updates to come would do nothing until Play or a
  // new enabling, so the walk passes this burst by (most hulls' hit sparks wait so).
  if (!_pending && activeCount() == 0 && !(destroyWhenDone && _played) &&
      &GetType() == &StaticType())
    ParkHooks(HOOK_UPDATE);
}
