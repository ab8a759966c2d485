// CameraState: what a virtual camera asks of the rendering camera — a pose and a field of view —
// and the blend between two of them.
#pragma once

#include "runtime/core/Math.h"

struct CameraState {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  /// Vertical field of view, degrees.
  float fieldOfView = 60;

  /// `a` at t = 0, `b` at t = 1: positions and field of view straight, rotations along the arc.
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    t = mathf::Clamp01(t);
    return {a.position + (b.position - a.position) * t, mathf::Slerp(a.rotation, b.rotation, t),
            mathf::LerpUnclamped(a.fieldOfView, b.fieldOfView, t)};
  }
};
