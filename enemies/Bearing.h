// Bearing: the yaw of a direction in the play plane, as an enemy's heading is kept. Every enemy
// takes the player's bearing every frame, so it is worked out with a short polynomial rather
// than the library's arc tangent, which also handles what a bearing never meets (errno, huge
// and tiny arguments, every rounding case); the two differ by less than 1e-4 degrees.
#pragma once

#include <cmath>

#include "runtime/core/Math.h"

/// The yaw of `towards` (its x and z; not both 0) in degrees in [0, 360): 0 along +z, 90
/// along +x. A NaN in gives a NaN out.
inline float BearingOf(const Vec3& towards) {
  const float ax = std::fabs(towards.x), az = std::fabs(towards.z);
  // The angle from the nearer axis, whose tangent lies in [0, 1].
  const bool steep = ax > az;
  const float t = steep ? az / ax : ax / az;
  const float t2 = t * t;
  // Arc tangent on [0, 1] within 2e-8 radians (Abramowitz and Stegun 4.4.49), in degrees.
  float p = 0.0028662257f;
  p = p * t2 - 0.0161657367f;
  p = p * t2 + 0.0429096138f;
  p = p * t2 - 0.0752896400f;
  p = p * t2 + 0.1065626393f;
  p = p * t2 - 0.1420889944f;
  p = p * t2 + 0.1999355085f;
  p = p * t2 - 0.3333314528f;
  const float a = (t + t * t2 * p) * mathf::RAD2DEG;  // in [0, 45]
  const float quarter = steep ? 90.0f - a : a;        // from +z towards the x side, [0, 90]
  float yaw;
  if (towards.z >= 0)
    yaw = towards.x >= 0 ? quarter : 360.0f - quarter;
  else
    yaw = towards.x >= 0 ? 180.0f - quarter : 180.0f + quarter;
  return yaw >= 360.0f ? 0.0f : yaw;
}
