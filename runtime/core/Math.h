// The game's math conventions in one place. World y is up and play happens in the x–z plane;
// forward is +z, right is +x, and a positive yaw turns from +z towards +x (clockwise seen from
// above). Angles passed to and returned by these helpers are degrees.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <type_traits>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

namespace mathf {

constexpr float PI = 3.14159265358979f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;
constexpr float EPSILON = 1e-5f;

inline const Vec3 FORWARD{0, 0, 1};
inline const Vec3 UP{0, 1, 0};
inline const Vec3 RIGHT{1, 0, 0};
inline const Quat IDENTITY{1, 0, 0, 0};

/// True when `a` and `b` hold the same bits (tells -0 from 0 and one NaN from another): what a
/// pure function was given before, it gives the same answer to.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// a + b, held at the int range's ends instead of wrapping (stored counters and levels).
inline int SaturatingAdd(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}
inline float Clamp(float v, float lo, float hi) {
  return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
/// Where v lies between a and b, clamped to [0, 1]; 0 when a equals b.
inline float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
/// Moves `current` towards `target` by at most `maxDelta`.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
/// `t` wrapped into [0, length).
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
/// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float maxDelta);
float LerpAngle(float a, float b, float t);

/// Length-limited copy of `v` (v itself when no longer than `maxLength`).
Vec2 ClampMagnitude(const Vec2& v, float maxLength);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
/// Unit vector of `v`, or zero when v is (almost) zero.
Vec2 Normalized(const Vec2& v);
Vec3 Normalized(const Vec3& v);

/// Unsigned angle between two vectors, in [0, 180].
float Angle(const Vec3& from, const Vec3& to);
/// Angle from `from` to `to`, positive when turning about `axis` by the right-hand rule as the
/// world defines it (about +y: from +z towards +x is positive).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Rotation of `degrees` about `axis`.
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation from Euler angles in degrees, applied z, then x, then y.
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) {
  return Euler(e.x, e.y, e.z);
}
/// Euler angles in degrees of `q`, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
/// EulerAngles(q).y alone, in [0, 360).
float EulerYaw(const Quat& q);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
/// Angle between two rotations, in degrees.
float Angle(const Quat& a, const Quat& b);
/// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Slerp(const Quat& a, const Quat& b, float t);

/// Yaw in degrees of a direction in the play plane (0 along +z, 90 along +x).
inline float Yaw(const Vec3& dir) {
  return std::atan2(dir.x, dir.z) * RAD2DEG;
}
/// Unit direction in the play plane for a yaw in degrees.
inline Vec3 FromYaw(float degrees) {
  return {std::sin(degrees * DEG2RAD), 0.0f, std::cos(degrees * DEG2RAD)};
}

}  // namespace mathf
