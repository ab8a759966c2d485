// Spaceship: the hull of every ship, the player's and the enemies'. An entity with its type's
// settings, a speed that follows the acceleration or deceleration curve over time, a bank that
// leans into turns, hit and heal flashes, and a death that shakes the camera and leaves a wreck.
// The hull does not move itself: its owner moves and turns the object that carries it.
#pragma once

#include <vector>

#include "combat/Entity.h"
#include "runtime/core/FetchAhead.h"
#include "runtime/core/Fields.h"

class ColorSO;
class Detector;
class ParticleSystem;
class ShapeRenderer;
class Shield;
class SpaceshipSO;
class Turret;

class Spaceship : public Entity {
  COMPONENT(Spaceship)

 public:
  enum class Status_e { Idle = 0, Moving = 1 };
  /// The smallest change of bank made a new rotation, degrees: the hull's outline narrows by
  /// less than a thousandth of its width, so smaller steps wait until they add up.
  static constexpr float BANK_STEP = 0.05f;

  const SpaceshipSO* settings = nullptr;
  /// Finds the targets of the hull's turrets.
  Ref<Detector> detector;
  /// Base damage given to every shot of the hull's turrets.
  float damages = 1;
  /// The hull's guns, in order.
  std::vector<Ref<Turret>> turrets;
  const ColorSO* flashHit = nullptr;
  const ColorSO* flashHeal = nullptr;
  /// The hull's visible shapes, flashed on hits and heals.
  std::vector<Ref<ShapeRenderer>> renderers;
  /// The barrier the Barrier upgrade raises; may be empty.
  Ref<Shield> shield;
  /// Engine trails; each emits in proportion to the hull's speed (nothing while parked).
  std::vector<Ref<ParticleSystem>> exhausts;

  void Describe(Fields& f) override;
  /// The entity's creation step, the phase timer at the end of deceleration, then Init on every
  /// turret in order.
  void OnCreate() override;
  /// Runs the phase timer and sets the exhausts' rate; a hull without exhausts leaves the
  /// frame's walk at the end of its phase until ChangeStatus starts another.
  void OnUpdate() override;
  /// Takes the shield along: it lives outside the hull's object once created.
  void OnDestroy() override;

  Status_e status() const { return _status; }
  /// False holds the speed at 0 whatever the status (landed on a planet).
  bool moving = true;
  /// Restarts the phase with `status`; only while a run is being played.
  void ChangeStatus(Status_e status);
  /// Current speed from the phase curve, on the top speed as modified by the MoveSpeed stat
  /// (the hull's own maxSpeed when it has no such stat); 0 when dead or not moving.
  float GetSpeed() const;
  /// Turns the bank towards a quarter of the remaining turn to `direction`, at most 45°.
  void UpdateZRotation(const Vec3& direction);
  /// The same for a remaining turn already known as an angle: `turn` degrees, positive to the
  /// right (as SignedAngle about up gives it). Levels out at 0.
  void Bank(float turn);
  /// Asks for the memory Bank reads (the hull's settings, its roll and its pose) ahead of the
  /// call, so a caller with other work first does not wait for it; changes nothing.
  void FetchForBank() const {
    __builtin_prefetch(&settings);
    __builtin_prefetch(&_roll);
    FetchLines(&transform(), 2 * 64);  // the local rotation sits past the first line
  }

  void Damage(float damage) override;
  void Heal(float amount) override;
  /// Once, on the killing hit: death shake, "Death" effect, wreck, loot, then the hull goes.
  void Die() override;
  /// settings->maxSpeed with the MoveSpeed stat applied (0 without settings).
  float MaxSpeed() const;
  /// The loot step of Die: scatters the hull type's drops where it died.
  void DropLoot();
  /// Spawns the hull's visual effect `name` under its own object (or under `parent`).
  void PlayVFX(const std::string& name);
  void PlayVFX(const std::string& name, Transform& parent);
  /// Flashes every renderer's colours towards `color` and back over `time` seconds.
  void FlashColor(const ColorSO* color, float time);
  /// Seconds into the current phase (capped at the phase's length).
  float phaseTime() const { return _timer; }
  /// Speed as a share of the top speed, 0..1: what the exhausts emit at.
  float Thrust() const;

 private:
  /// Bank by the quaternion blend, for a hull something else tilted off its roll axis.
  void BankAnyRotation(float target);

  Status_e _status = Status_e::Idle;
  float _timer = 0;
  // The bank as a roll in degrees and the local rotation it was last set as: while the hull
  // still holds that rotation the roll moves as a plain angle, one sine and cosine a frame.
  struct Roll {
    float degrees = 0;
    Quat set{1, 0, 0, 0};
    bool known = false;
  } _roll;
};

ENUM_NAMES(Spaceship::Status_e, {"Idle", 0}, {"Moving", 1});
