// SphereCollider: a sphere, which physics sees as a circle in the play plane. Its radius scales
// with the larger of the object's x and z scales.
#pragma once

#include "runtime/physics/Collider.h"

class SphereCollider : public Collider {
  COMPONENT(SphereCollider)

 public:
  /// Radius in the object's local units.
  float radius = 0.5f;

  void Describe(Fields& f) override;
  ColliderShape WorldShape() const override;
  /// WorldShape's centre and radius without its world matrices, for a sphere with no centre
  /// offset whose transform and every parent but the root sit on their parent's origin (an
  /// enemy's hull): the centre is then the root's position (zeros may differ in sign), the
  /// radius has WorldShape's bits. False, with nothing set, for any other placement or for
  /// figures large enough that the matrices might not be finite.
  bool PlainWorldCircle(Vec3& center, float& worldRadius) const;

 protected:
  Vec3 ShapeSize() const override { return Vec3(radius, 0, 0); }
};
