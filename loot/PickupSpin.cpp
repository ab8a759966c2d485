#include "loot/PickupSpin.h"

#include <cmath>

#include "foundation/VTBehaviour.h"
#include "player/Cam.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"

REGISTER_COMPONENT(PickupSpin, 0);

void PickupSpin::Describe(Fields& f) {
  f("degreesPerSecond", degreesPerSecond);
  f("pulse", pulse);
  f("pulseRate", pulseRate);
  f("flipRate", flipRate);
}

void PickupSpin::OnCreate() {
  // The phase comes from where the pickup appears, not from the game's random draws, so the
  // look of loot never changes how a seeded run plays.
  Vec3 p = transform().position();
  float h = std::sin(p.x * 12.9898f + p.z * 78.233f) * 43758.547f;
  _phase = h - std::floor(h);
  _angle = _phase * 360;
  _flip = _phase;
}

void PickupSpin::OnUpdate() {
  // Only the picture reads the look's turn and pulse: a run that never draws leaves the hook.
  if (Cam* rig = VTBehaviour::cam(); rig && !rig->Drawn()) {
    LeaveHooks(HOOK_UPDATE);
    return;
  }
  float dt = Time::deltaTime();
  _angle = mathf::Repeat(_angle + degreesPerSecond * dt, 360);
  _phase = mathf::Repeat(_phase + pulseRate * dt, 1);
  transform().SetLocalRotation(mathf::AngleAxis(_angle, mathf::UP));
  float s = 1 + pulse * std::sin(_phase * 2 * mathf::PI);
  float width = s;
  if (flipRate > 0) {
    // Never quite edge-on, so the coin does not vanish mid-flip.
    constexpr float THINNEST = 0.4f;
    _flip = mathf::Repeat(_flip + flipRate * 0.5f * dt, 1);
    width *= std::max(THINNEST, std::fabs(std::cos(_flip * 2 * mathf::PI)));
  }
  transform().SetLocalScale(Vec3(width, s, s));
}
