/*
 * Describes a box and turns its size and transform into a world-space shape.
 */
#include "runtime/physics/BoxCollider.h"

REGISTER_COMPONENT(BoxCollider, -10);

void BoxCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("size", size);
}

ColliderShape BoxCollider::WorldShape() const {
  const Transform& t = transform();
  // Absolute values keep mirrored scales positive: size 2 at scale -3 gives half 3.
  Vec3 half = glm::abs(size) * glm::abs(t.lossyScale()) * 0.5f;
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = t.PlacePoint(center);
  s.yaw = mathf::Yaw(t.forward());
  s.halfExtents = Vec2(half.x, half.z);
  s.halfHeight = half.y;
  return s;
}
