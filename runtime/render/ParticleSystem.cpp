/*
 * Ages live particles first, then emits new ones, which therefore start moving next update.
 */
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Time.h"

REGISTER_COMPONENT(ParticleSystem, 0);

void ParticleSystem::Describe(Fields& f) {
  ParticleEmitter::Describe(f);
  f("rate", rate);
  f("emitting", emitting);
}

void ParticleSystem::OnUpdate() {
  float dt = Time::deltaTime();
  Simulate(dt);
  const float share = std::clamp(rateScale, 0.0f, 1.0f);
  if (!emitting || rate <= 0 || share <= 0) {
    _owed = 0;
    return;
  }
  _owed += rate * share * dt;
  // With 25 per second and 0.1 s, 2.5 is owed: 2 launch, 0.5 stays.
  int n = static_cast<int>(std::floor(_owed));
  _owed -= static_cast<float>(n);
  Emit(n);
}
