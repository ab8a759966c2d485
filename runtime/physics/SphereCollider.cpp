#include "runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(SphereCollider, -10);

namespace {
// Within these the matrices of a chain are finite whatever the poses: rotations of about unit
// size, scales and a depth far from a float's overflow, a root position below it.
constexpr int PLAIN_DEPTH = 4;
constexpr float PLAIN_QUAT = 2;
constexpr float PLAIN_SCALE = 1e6f;
constexpr float PLAIN_POSITION = 1e30f;

bool Within(const Vec3& v, float limit) {
  return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}
bool Within(const Quat& q, float limit) {
  return std::fabs(q.w) <= limit && std::fabs(q.x) <= limit && std::fabs(q.y) <= limit &&
         std::fabs(q.z) <= limit;
}
}  // namespace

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

// The matrices place a point through the chain as sums of column products; with the point and
// every local position below the root at zero, every product but the root's translation is a
// zero, which leaves that translation as it is. The scale is the chain's product in the order
// the world pose takes it.
bool SphereCollider::PlainWorldCircle(Vec3& outCenter, float& worldRadius) const {
  if (!(center == Vec3(0))) return false;
  const Transform* chain[PLAIN_DEPTH];
  int n = 0;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (n == PLAIN_DEPTH) return false;
    chain[n++] = t;
  }
  const Transform& root = *chain[n - 1];
  if (!Within(root.localPosition(), PLAIN_POSITION)) return false;
  Vec3 scale = root.localScale();
  for (int i = n - 1; i >= 0; --i) {
    const Transform& t = *chain[i];
    if (!Within(t.localRotation(), PLAIN_QUAT) || !Within(t.localScale(), PLAIN_SCALE))
      return false;
    if (i == n - 1) continue;
    if (!(t.localPosition() == Vec3(0))) return false;
    scale = scale * t.localScale();
  }
  const Vec3 size = glm::abs(scale);
  outCenter = root.localPosition();
  worldRadius = std::fabs(radius) * std::max(size.x, size.z);
  return true;
}
