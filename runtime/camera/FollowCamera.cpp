#include "runtime/camera/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "runtime/camera/CameraNoise.h"
#include "runtime/core/Runtime.h"

REGISTER_COMPONENT(FollowCamera, 0);

namespace {

std::vector<Ref<FollowCamera>>& Registry() {
  static std::vector<Ref<FollowCamera>> cameras;
  return cameras;
}
uint64_t g_activations = 0;

void ResetFollowCameras() {
  Registry().clear();
  g_activations = 0;
}

/// Share of a gap closed in `dt` seconds when 99% of it closes in `damping` seconds.
float DampedShare(float damping, float dt) {
  if (damping <= 0) return 1;
  constexpr float LN_100 = 4.60517019f;
  return 1 - std::exp(-LN_100 * dt / damping);
}

}  // namespace
REGISTER_RESET_HOOK(FollowCamera, ResetFollowCameras);

void FollowCamera::Describe(Fields& f) {
  f("follow", follow);
  f("priority", priority);
  f("fieldOfView", fieldOfView);
  f("cameraDistance", cameraDistance);
  f("pitch", pitch);
  f("yaw", yaw);
  f("lookaheadTime", lookaheadTime);
  f("lookaheadSmoothing", lookaheadSmoothing);
  f("lookaheadIgnoreY", lookaheadIgnoreY);
  f("xDamping", xDamping);
  f("yDamping", yDamping);
  f("zDamping", zDamping);
}

void FollowCamera::OnEnable() {
  _activation = ++g_activations;
  _hasHistory = false;  // a camera coming back starts from where its target is now
  Registry().emplace_back(this);
}

void FollowCamera::OnDisable() {
  auto& all = Registry();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [this](const Ref<FollowCamera>& c) { return !c || c.Get() == this; }),
            all.end());
}

void FollowCamera::MoveToTopOfPriority() {
  _activation = ++g_activations;
}

const std::vector<Ref<FollowCamera>>& FollowCamera::Enabled() {
  return Registry();
}

Vec3 FollowCamera::SampleTarget() const {
  if (follow) return follow->position();
  // No target: the look-at point stays in front of wherever the camera is.
  return transform().position() + viewRotation() * mathf::FORWARD * cameraDistance;
}

void FollowCamera::Track(const Vec3& target, float dt) {
  // 1. Velocity from the target's motion since the last frame, smoothed.
  if (!_hasHistory) {
    _velocity = Vec3(0);
  } else if (dt > 0) {
    Vec3 raw = (target - _lastTarget) / dt;
    if (lookaheadIgnoreY) raw.y = 0;
    float share = lookaheadSmoothing > 0 ? 1 - std::exp(-dt / lookaheadSmoothing) : 1;
    _velocity += (raw - _velocity) * share;
  }
  _lastTarget = target;
  // 2. The wanted look-at point runs ahead of the target along its velocity.
  const Vec3 wanted = target + _velocity * lookaheadTime;
  // 3. Close the gap per camera axis, each with its own damping.
  if (!_hasHistory) {
    _tracked = wanted;
  } else {
    const Quat rot = viewRotation();
    Vec3 gap = glm::inverse(rot) * (wanted - _tracked);
    gap.x *= DampedShare(xDamping, dt);
    gap.y *= DampedShare(yDamping, dt);
    gap.z *= DampedShare(zDamping, dt);
    _tracked += rot * gap;
  }
  _hasHistory = true;
}

void FollowCamera::UpdateState(float dt) {
  const uint64_t frame = Time::frameCount();
  if (frame == _updatedFrame) return;
  _updatedFrame = frame;
  Track(SampleTarget(), dt);
  // The pose without noise goes to this object's transform, so the rig can be inspected.
  const Quat rot = viewRotation();
  _state.rotation = rot;
  _state.position = _tracked - rot * mathf::FORWARD * cameraDistance;
  _state.fieldOfView = fieldOfView;
  transform().SetPositionAndRotation(_state.position, _state.rotation);
  CameraNoise* noise = GetComponent<CameraNoise>();
  if (noise && noise->isActiveAndEnabled()) {
    noise->Advance(dt);
    _state.position += rot * noise->positionOffset();
    _state.rotation = rot * mathf::Euler(noise->rotationOffset());
  }
}
