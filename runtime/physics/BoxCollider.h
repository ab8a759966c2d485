// BoxCollider: a box, which physics sees as a rectangle in the play plane turned with the
// object's yaw. Its size scales with the object's scale on each axis.
#pragma once

#include "runtime/physics/Collider.h"

class BoxCollider : public Collider {
  COMPONENT(BoxCollider)

 public:
  /// Full size along the object's local axes, local units.
  Vec3 size{1};

  void Describe(Fields& f) override;
  ColliderShape WorldShape() const override;

 protected:
  Vec3 ShapeSize() const override { return size; }
};
