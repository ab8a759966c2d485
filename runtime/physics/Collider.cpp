/*
 * Registers colliders with the physics world while they are enabled and answers geometric
 * questions about them. Bounds and nearest points are worked out from WorldShape on each call, so
 * they follow the transform without waiting for a physics step. The attached rigidbody comes from
 * the world's registration, or from a search up the parents when there is none.
 */
#include "runtime/physics/Collider.h"

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"

void Collider::Describe(Fields& f) {
  f("isTrigger", isTrigger);
  f("center", center);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Current())
    world->AddCollider(*this);
  else
    Log::Warning("physics: no physics world; the collider of '" + name() + "' is left out");
}

void Collider::OnDisable() {
  // _world is null when no world existed at enabling, so there is nothing to remove.
  if (_world) _world->RemoveCollider(*this);
}

Bounds Collider::bounds() const {
  ColliderShape s = WorldShape();
  Bounds b;
  b.center = s.center;
  if (s.kind == ColliderShape::Kind::Circle) {
    b.extents = Vec3(s.radius, s.halfHeight, s.radius);
    return b;
  }
  // Box axes: forward (sin, cos) and right (cos, -sin) in x–z.
  Vec3 f = mathf::FromYaw(s.yaw);
  float c = std::fabs(f.z), sn = std::fabs(f.x);
  // Half extents (3, 1) at yaw 90 have c = 0 and sn = 1, giving 1 in x and 3 in z.
  b.extents = Vec3(s.halfExtents.x * c + s.halfExtents.y * sn, s.halfHeight,
                   s.halfExtents.x * sn + s.halfExtents.y * c);
  return b;
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
  ColliderShape s = WorldShape();
  Vec3 out = point;
  out.y = mathf::Clamp(point.y, s.center.y - s.halfHeight, s.center.y + s.halfHeight);
  Vec2 d(point.x - s.center.x, point.z - s.center.z);
  if (s.kind == ColliderShape::Kind::Circle) {
    float length = glm::length(d);
    if (length <= s.radius) return out;
    // Length exceeds the radius here, so it is not zero.
    d *= s.radius / length;
  } else {
    Vec3 f = mathf::FromYaw(s.yaw);
    Vec2 forward(f.x, f.z), right(f.z, -f.x);
    float x = glm::dot(d, right), z = glm::dot(d, forward);
    if (std::fabs(x) <= s.halfExtents.x && std::fabs(z) <= s.halfExtents.y) return out;
    x = mathf::Clamp(x, -s.halfExtents.x, s.halfExtents.x);
    z = mathf::Clamp(z, -s.halfExtents.y, s.halfExtents.y);
    d = right * x + forward * z;
  }
  out.x = s.center.x + d.x;
  out.z = s.center.z + d.y;
  return out;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (_world) return _rigidbody;
  // The search starts at the collider's own object, so the nearest enabled rigidbody wins.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (Component* c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}
