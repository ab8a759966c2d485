// TweenShake: the paths of shakes and punches. A path is a polyline of equal-time segments
// through waypoints computed from the settings and a seed, so nothing is stored per waypoint and
// any point in time can be evaluated directly. Internal to the tween library.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/tween/TweenNode.h"

/// Number of path segments for `vibrato` oscillations per second over `duration` (at least 2).
int ShakeSegments(int vibrato, float duration);

/// Offset from the rest value at path progress `p` (0..1, clamped); 0 at both ends. Waypoints
/// alternate sides, turned by up to `randomness` degrees, and shrink towards the end with fadeOut.
Vec3 ShakeOffset(const TweenShakeSettings& s, int segments, float p);

/// Offset of a punch at progress `p`: out by `strength`, back past the rest value by
/// `elasticity` of the swing, and so on with a shrinking swing; 0 at both ends.
Vec3 PunchOffset(const TweenShakeSettings& s, int segments, float p);
