#include "loot/PickupSpin.h"

#include <cmath>

#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

REGISTER_COMPONENT(PickupSpin, 0);

void PickupSpin::Describe(Fields& f) {
  f("degreesPerSecond", degreesPerSecond);
  f("pulse", pulse);
  f("pulseRate", pulseRate);
}

void PickupSpin::OnCreate() {
  _phase = Random::value();
  _angle = _phase * 360;
}

void PickupSpin::OnUpdate() {
  float dt = Time::deltaTime();
  _angle = mathf::Repeat(_angle + degreesPerSecond * dt, 360);
  _phase = mathf::Repeat(_phase + pulseRate * dt, 1);
  transform().SetLocalRotation(mathf::AngleAxis(_angle, mathf::UP));
  float s = 1 + pulse * std::sin(_phase * 2 * mathf::PI);
  transform().SetLocalScale(Vec3(s));
}
