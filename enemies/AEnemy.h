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
  void Turn(Transform& t, const Vec3& towards, float dt);
  /// The rotation a turn from `from` towards `towards` by the share `k` of the gap gives.
  static Quat TurnTo(const Quat& from, const Vec3& towards, float k);
  void OnLifeChanged(float health);
  void OnDetection(DamagableList* list);
  Ref<Transform> _target;
  Vec3 _lookPos{0};
  ListenerToken _stateListener;
  // The last turn's inputs and its answer: a hull parked before a player who holds still turns
  // from the same rotation towards the same point every frame (a fifth of the stress crowd's
  // turns, a twelfth of a played game's).
  struct LastTurn {
    Quat from{1, 0, 0, 0};
    Vec3 towards{0};
    float k = 0;
    Quat to{1, 0, 0, 0};
    bool known = false;
  } _lastTurn;
};

class BaseEnemy : public AEnemy {
  COMPONENT(BaseEnemy)
};
