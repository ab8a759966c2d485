#include "runtime/render/ParticleSystem.h"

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
  if (!emitting || rate <= 0) {
    _owed = 0;
    return;
  }
  _owed += rate * dt;
  int n = static_cast<int>(std::floor(_owed));
  _owed -= static_cast<float>(n);
  Emit(n);
}
