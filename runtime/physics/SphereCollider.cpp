#include "runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(SphereCollider, -10);

void SphereCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("radius", radius);
}

ColliderShape SphereCollider::WorldShape() const {
  const Transform& t = transform();
  Vec3 scale = glm::abs(t.lossyScale());
  ColliderShape s;
  s.kind = ColliderShape::Kind::Circle;
  s.center = t.PlacePoint(center);
  s.yaw = 0;  // a circle has no heading: every physics step asks for this shape
  s.radius = std::fabs(radius) * std::max(scale.x, scale.z);
  s.halfHeight = s.radius;
  return s;
}
