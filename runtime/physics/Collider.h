// Collider: the base of the shapes physics sees. Physics runs in the play plane, so a collider
// is a footprint in x–z (a circle or an oriented box) extruded over a height in y; Box2D gets
// the footprint as a fixture. A collider under an enabled Rigidbody (on its own object or a
// parent) is a fixture of that body; any other collider follows its transform, pushed into
// physics before every step. Size follows the transform's scale, checked every step.
//
// Disabling the collider (or its object) removes its fixture: it is then never returned by
// queries, fires no triggers, and every trigger it was touching gets its exit at once.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"
#include "runtime/physics/Bounds.h"

class b2Body;
class b2Fixture;
class PhysicsWorld;
class Rigidbody;

/// A collider's footprint in world space, extruded over [center.y - halfHeight,
/// center.y + halfHeight].
struct ColliderShape {
  enum class Kind { Circle, Box };
  Kind kind = Kind::Circle;
  /// World centre of the shape.
  Vec3 center{0};
  /// Yaw of the box's forward (local +z) axis, degrees; 0 for a circle.
  float yaw = 0;
  /// Box half sizes along its right (local x) and forward (local z) axes, world units.
  Vec2 halfExtents{0};
  /// Circle radius, world units.
  float radius = 0;
  /// Half the height in y, world units.
  float halfHeight = 0;
};

class Collider : public Component {
 public:
  /// A trigger reports enter/exit to both objects and never pushes anything.
  bool isTrigger = false;
  /// Centre of the shape in the object's local space.
  Vec3 center{0};

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// The shape in world space, from the transform as it is now.
  virtual ColliderShape WorldShape() const = 0;
  /// World-space axis-aligned box around the shape, from the transform as it is now.
  Bounds bounds() const;
  /// The point of the shape nearest to `point` (`point` itself when inside), world space.
  Vec3 ClosestPoint(const Vec3& point) const;
  /// The enabled Rigidbody this collider moves with (on its object or a parent), or nullptr.
  Rigidbody* attachedRigidbody() const;

 protected:
  /// The shape's own size fields (a sphere's radius in x, a box's size): with `center` and the
  /// transform, all that WorldShape reads.
  virtual Vec3 ShapeSize() const = 0;

 private:
  friend class PhysicsWorld;
  // Set while registered with a world; cleared by the world when the collider leaves it.
  PhysicsWorld* _world = nullptr;
  b2Body* _body = nullptr;  // the rigidbody's body, or one of its own when following
  b2Fixture* _fixture = nullptr;
  Rigidbody* _rigidbody = nullptr;
  int _index = -1;        // slot in the world's collider list
  int _quietSteps = 0;    // steps its own body has kept still (no rigidbody)
  int _listedLayer = -1;  // the layer list it is in, and its slot there
  int _layerSlot = -1;
  bool _sensor = false;  // isTrigger as the fixture was built
  bool _parked = false;  // its body is in the world only queries see (meets no layer)
};
