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

 protected:
  Vec3 ShapeSize() const override { return Vec3(radius, 0, 0); }
};
