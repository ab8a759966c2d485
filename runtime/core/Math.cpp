#include "runtime/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace mathf {

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

Vec2 ClampMagnitude(const Vec2& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
Vec2 Normalized(const Vec2& v) {
  float len = glm::length(v);
  return len > EPSILON ? v / len : Vec2(0);
}
Vec3 Normalized(const Vec3& v) {
  float len = glm::length(v);
  return len > EPSILON ? v / len : Vec3(0);
}

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * RAD2DEG;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  // The world's own axes are unit already (normalising one gives it back bit for bit), and the
  // ships turn and bank about them every frame: no square root for them.
  const bool unit = axis == UP || axis == FORWARD || axis == RIGHT;
  return glm::angleAxis(degrees * DEG2RAD, unit ? axis : glm::normalize(axis));
}

Quat Euler(float x, float y, float z) {
  return AngleAxis(y, UP) * AngleAxis(x, RIGHT) * AngleAxis(z, FORWARD);
}

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    return Repeat(rad * RAD2DEG, 360.0f) >= 360.0f ? 0.0f : Repeat(rad * RAD2DEG, 360.0f);
  };
  return {wrap(x), wrap(y), wrap(z)};
}

float EulerYaw(const Quat& q) {
  // The y of EulerAngles(q), worked out from the quaternion alone: no pitch and roll, so two
  // fewer arc functions for callers that only need the heading.
  const float qxx = q.x * q.x, qyy = q.y * q.y, qzz = q.z * q.z;
  const float qxz = q.x * q.z, qyz = q.y * q.z, qwx = q.w * q.x, qwy = q.w * q.y;
  const float sx = Clamp(-(2.0f * (qyz - qwx)), -1.0f, 1.0f);
  const float rad = std::fabs(sx) < 0.9999f
                        ? std::atan2(2.0f * (qxz + qwy), 1.0f - 2.0f * (qxx + qyy))
                        : std::atan2(-(2.0f * (qxz - qwy)), 1.0f - 2.0f * (qyy + qzz));
  const float deg = Repeat(rad * RAD2DEG, 360.0f);
  return deg >= 360.0f ? 0.0f : deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalized(forward);
  if (f == Vec3(0)) return IDENTITY;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < EPSILON) r = glm::cross(std::fabs(f.y) < 0.9f ? UP : FORWARD, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(a, b));
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * RAD2DEG;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  // Angle(from, to) and Slerp(from, to, t) worked out together: the blend's arc cosine is the
  // one the angle was read from, so it is taken once. Every hull banks through here each frame.
  const float d = std::fabs(glm::dot(from, to));
  if (d > 1.0f - 1e-6f) return to;
  const float half = std::acos(std::min(d, 1.0f));
  const float angle = half * 2.0f * RAD2DEG;
  if (angle == 0.0f) return to;
  const float t = Clamp01(std::min(1.0f, maxDegrees / angle));
  // The shorter way round, as the blend takes it; its cosine is d, below 1 - float epsilon, so
  // the blend is the arc one.
  const Quat z = glm::dot(from, to) < 0.0f ? -to : to;
  return (std::sin((1.0f - t) * half) * from + std::sin(t * half) * z) / std::sin(half);
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

}  // namespace mathf
