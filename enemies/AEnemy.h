// AEnemy: the controller of an enemy ship. It turns the heading towards the player (a plain
// blend of yaw values, so it may turn the long way round), thrusts along the heading in the
// physics step until within PARK_DISTANCE, reports its death and its straying past
// OUT_OF_RANGE to the registry, can be thrown back by a blast, and goes at the return home.
// BaseEnemy is the concrete controller.
#pragma once

#include "combat/Detector.h"
#include "combat/TypeEnemy.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Rigidbody;
class Spaceship;

class AEnemy : public VTBehaviour {
 public:
  using TypeEnemy = ::TypeEnemy;

  /// Within this distance of the player the enemy stops (world units).
  static constexpr float PARK_DISTANCE = 5;
  /// At this distance or more from the player the enemy is removed and replaced.
  static constexpr float OUT_OF_RANGE = 200;
  /// The smallest change of heading made a new rotation, degrees: the heading the object shows
  /// is within this of the blended yaw, which moves no pixel and bends no course.
  static constexpr float HEADING_STEP = 0.01f;

  /// The enemy's hull.
  Ref<Spaceship> ship;
  /// The body that moves it.
  Ref<Rigidbody> rb;
  /// Cruising speed, units per second.
  float speed = 4;
  /// Turning rate factor: each frame closes frame time × speedRotate of the yaw gap.
  float speedRotate = 1;
  TypeEnemy typeEnemy = TypeEnemy::A;
  /// Seconds of knockback left; the controller neither turns nor thrusts while above 0.
  float knockbackTimer = 0;

  /// Serialised: ship, rb, speed, speedRotate, typeEnemy.
  void Describe(Fields& f) override;
  /// Takes the player as target, listens to the hull's health and the game state, registers.
  void OnStart() override;
  /// Heading: turns towards the player and banks the hull.
  void OnUpdate() override;
  /// Thrust: cruises along the heading, parks near the player, strays out of range.
  void OnFixedUpdate() override;
  /// Leaves the game state event at once, so the next enemy reuses its listener.
  void OnDestroy() override;

  /// Throws the enemy away from `origin` (horizontally): a velocity change of `force` ×
  /// |distance / radius − 2|, and `time` seconds without steering.
  void Knockback(const Vec3& origin, float force, float radius, float time);

  /// The position it flew at this frame.
  const Vec3& lookPos() const { return _lookPos; }

 private:
  /// Closes the share `k` of the gap between the heading and the yaw `aim` (degrees, [0, 360)).
  void Turn(Transform& t, float aim, float k);
  void OnLifeChanged(float health);
  void OnDetection(DamagableList* list);
  Ref<Transform> _target;
  Vec3 _lookPos{0};
  ListenerToken _stateListener;
  // The heading as a yaw in [0, 360), and the yaw and rotation it was last set as. While the
  // object still holds that rotation the yaw is taken from here, so a turn costs at most one
  // sine and cosine instead of reading the yaw back out of the rotation; anything else that
  // turns the object (a spawn pose, a test) is noticed by the rotation no longer matching.
  struct Heading {
    float yaw = 0;
    float setYaw = 0;
    Quat set{1, 0, 0, 0};
    bool known = false;
  } _heading;
};

class BaseEnemy : public AEnemy {
  COMPONENT(BaseEnemy)
};
