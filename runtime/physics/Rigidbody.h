// Rigidbody: a body moved by physics in the play plane. Its velocity, forces and contacts act
// in x–z (the y of every vector given is ignored); after every physics step its x and z are
// copied back to the transform, and its yaw too unless rotation is frozen. Moving its transform
// by code teleports the body at the next step. Colliders on its object and on objects below it
// become fixtures of its body.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class b2Body;
class PhysicsWorld;

/// How AddForce applies its vector.
enum class ForceMode {
  Force,          // newtons, over the next physics step (uses the mass)
  Acceleration,   // units/s², over the next physics step (ignores the mass)
  Impulse,        // newton-seconds, at once (uses the mass)
  VelocityChange  // units/s, at once (ignores the mass)
};
ENUM_NAMES(ForceMode, {"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3});

class Rigidbody : public Component {
  COMPONENT(Rigidbody)

 public:
  /// Smallest mass a body takes, kilograms.
  static constexpr float MIN_MASS = 1e-4f;

  /// Mass in kilograms (at least MIN_MASS).
  float mass = 1;
  /// Linear damping per second; 0 keeps the speed forever.
  float drag = 0;
  /// Contacts never turn the body; code may still rotate its transform.
  bool freezeRotation = false;
  /// Moved only by its velocity, MovePosition and its transform: forces are ignored and solid
  /// contacts never push it (triggers still report).
  bool isKinematic = false;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Velocity in world units per second (y is always 0).
  Vec3 velocity() const;
  /// Sets the velocity (y ignored); kept while the body is disabled.
  void SetVelocity(const Vec3& v);
  /// Applies a force, acceleration, impulse or velocity change (y ignored); ignored when
  /// kinematic. Force and Acceleration act on the next physics step only.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Moves the body to `position` (x, z) at the next physics step, as a teleport; the transform
  /// follows after that step.
  void MovePosition(const Vec3& position);
  /// The body's position: x and z from physics, y from the transform.
  Vec3 position() const;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* _world = nullptr;
  b2Body* _body = nullptr;
  int _index = -1;
  Vec3 _velocity{0};  // kept while there is no body
  // Pose written to (or read from) the transform at the last sync, to notice moves by code.
  Vec3 _syncedPosition{0};
  float _syncedYaw = 0;  // degrees; of _syncedRotation while _yawPending
  Quat _syncedRotation{1, 0, 0, 0};
  bool _yawPending = false;
  float _syncedAngle = 0;  // body angle, radians
  Vec3 _moveTarget{0};
  bool _hasMoveTarget = false;
  // Settings as last applied to the body.
  float _appliedMass = -1;
  float _appliedDrag = -1;
  bool _appliedFreeze = false;
  bool _appliedKinematic = false;
};
