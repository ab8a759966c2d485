// APlanet: a planet the player can land on. It turns slowly from a random orientation, registers
// with the planet manager above it, lands the player when interacted with and, once its service
// has been taken, swells, collapses and explodes.
#pragma once

#include "foundation/SoundCue.h"

#include "planets/AInteractable.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class PlanetManager;
class Template;

class APlanet : public AInteractable {
 public:
  /// Seconds of the destruction: wait, two swells, then the collapse.
  static constexpr float DESTROY_WAIT = 0.4f;
  static constexpr float SWELL_TIME = 0.1f;
  static constexpr float SWELL = 0.25f;
  static constexpr float COLLAPSE_TIME = 0.5f;
  /// Scale of the explosion object on every axis.
  static constexpr float EXPLOSION_SCALE = 8.0f;
  /// Camera shake of the explosion: seconds, amplitude, frequency.
  static constexpr float SHAKE_TIME = 0.2f;
  static constexpr float SHAKE_AMPLITUDE = 20.0f;
  static constexpr float SHAKE_FREQUENCE = 20.0f;

  /// What the destruction scales, and where the explosion appears.
  Ref<Transform> model;
  /// The body that turns.
  Ref<Transform> planet;
  /// Bounds of the random initial orientation per axis, Euler degrees.
  Vec3 rotationA{0};
  Vec3 rotationB{0};
  /// Spawned at the model when the planet is destroyed.
  const Template* explosionFX = nullptr;
  /// Heard when the player lands, and when the used planet explodes.
  SoundCue landSound;
  SoundCue blastSound;

  void Describe(Fields& f) override;
  /// Random orientation, endless spin, registration with the manager above.
  void OnCreate() override;
  /// Unregisters from the manager above, then the base step.
  void OnDestroy() override;

  /// Lands the player here; the planet leaves the interactor's list but stays in place.
  void Interact() override;
  /// Planets stay usable: only their own landing unlists them.
  void UpdateUsable() override { SetUsable(true); }
  /// What landing on this planet does.
  virtual void PlanetEffect() = 0;

  /// Called by the player controller once it has stopped on this planet.
  void HasLanded();
  /// Starts the destruction: collider off, 1.1 s of scaled time (it waits out a pause), then the
  /// explosion, a camera shake and the planet's removal. Later calls do nothing.
  void DestroyPlanet();
  /// True once DestroyPlanet has been called.
  bool destroying() const { return _destroying; }

 private:
  void Explode();
  PlanetManager* FindManager() const;

  bool _destroying = false;
};
