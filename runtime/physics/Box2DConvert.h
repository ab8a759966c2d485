// Box2DConvert: the mapping between the world and Box2D, for the physics sources only.
// World x is Box2D x and world z is Box2D y; a positive yaw (from +z towards +x) is a negative
// Box2D angle.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "runtime/core/Math.h"
#include "runtime/core/Transform.h"

class Collider;
class Rigidbody;

namespace box2dconvert {

inline b2Vec2 ToB2(const Vec3& v) {
  return {v.x, v.z};
}
/// World point at height `y`.
inline Vec3 ToWorld(const b2Vec2& v, float y = 0) {
  return {v.x, y, v.y};
}
/// Box2D angle (radians) of a yaw in degrees.
inline float AngleOfYaw(float yawDegrees) {
  return -yawDegrees * mathf::DEG2RAD;
}
/// Yaw in degrees of a Box2D angle.
inline float YawOfAngle(float angle) {
  return -angle * mathf::RAD2DEG;
}
/// Yaw in degrees of a transform's forward axis.
inline float YawOf(const Transform& t) {
  return mathf::Yaw(t.forward());
}
inline Collider* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
/// The rigidbody owning `body`, or nullptr for a body that follows a collider's transform.
inline Rigidbody* RigidbodyOf(b2Body* body) {
  return reinterpret_cast<Rigidbody*>(body->GetUserData().pointer);
}

}  // namespace box2dconvert
