// Turret: a ship's gun. It fires a volley of parallel shots, one world unit apart across its
// fire point, whenever its target list is not empty and its interval has passed; the interval
// follows the ship's AttackSpeed stat from the next volley on. The plain Turret turns to face
// its first target; BasicTurret and AnimatedTurret fire straight along their fire point, the
// latter also driving its model's "Shooting" animation parameter.
#pragma once

#include <typeinfo>

#include "combat/Detector.h"
#include "foundation/SoundCue.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Animator;
class ParticleBurst;
class Spaceship;
class Template;

class Turret : public VTBehaviour {
  COMPONENT(Turret)

 public:
  /// Seconds between two volleys; overwritten from the ship's AttackSpeed stat.
  float fireRate = 1;
  /// Shots per volley; 1 at creation unless authored negative (which fires nothing).
  int bulletNb = 1;
  /// The projectile template (its root carries an AProjectile).
  const Template* projectile = nullptr;
  /// Muzzle position and orientation.
  Ref<Transform> firePoint;
  /// Played at each volley with the bursts below it; may be empty.
  Ref<ParticleBurst> muzzleFX;
  /// Heard at each volley; its key throttles one turret kind apart from the others.
  SoundCue shotSound;
  /// The owning hull, set by Init.
  Ref<Spaceship> ship;
  /// Game-clock time of the last volley.
  float lastShoot = 0;
  /// The current targets: the ship's detector list after the first scan.
  DamagableList* damagables = &_ownList;

  /// Serialised: fireRate, bulletNb, projectile, firePoint, muzzleFX, shotSound.
  void Describe(Fields& f) override;
  /// Creates the empty target list; any authored bulletNb of 0 or more becomes 1.
  void OnCreate() override;
  /// UpdateFireRate(), then lastShoot ← fireRate.
  void OnStart() override;
  /// Drops destroyed targets, faces the first one and shoots.
  void OnUpdate() override;

  /// Binds the turret to `entity` and listens to its detector.
  virtual void Init(Spaceship* entity);
  /// Takes the detector's list (the reference, not a copy), and wakes the update when it holds
  /// targets.
  virtual void OnTargetDetection(DamagableList* list);
  /// fireRate ← the ship's AttackSpeed on base 1, when the ship has that stat.
  void UpdateFireRate();
  /// Fires one volley if fireRate seconds have passed since the last.
  void Shoot();
  /// True when the target list holds anything.
  bool HasTargets() const { return damagables && !damagables->empty(); }

 protected:
  /// With no targets an update does nothing until the next scan brings some: the update is
  /// parked (for an object of exactly class `cls`) until OnTargetDetection wakes it.
  void ParkWithoutTargets(const std::type_info& cls);

 private:
  void FireShot(float offset);
  DamagableList _ownList;
};

class BasicTurret : public Turret {
  COMPONENT(BasicTurret)

 public:
  /// Shoots whenever the list is not empty; no turning, no clean-up.
  void OnUpdate() override;
};

class AnimatedTurret : public Turret {
  COMPONENT(AnimatedTurret)

 public:
  /// The turret model's animation controller.
  Ref<Animator> animator;

  /// Serialised: the Turret fields and animator.
  void Describe(Fields& f) override;
  /// Sets "Shooting" to whether there are targets, then shoots when there are.
  void OnUpdate() override;
};
