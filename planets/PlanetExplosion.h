// PlanetExplosion: the blast of a used planet. Its zone (the trigger collider of `detectZone`)
// grows by an authored curve over its life, and every enemy that enters it is thrown back from
// the blast's centre; the player is not affected.
#pragma once

#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Fields.h"

class ShapeRenderer;

class PlanetExplosion : public VTBehaviour {
  COMPONENT(PlanetExplosion)

 public:
  /// Seconds of the knockback given to an enemy caught by the blast.
  static constexpr float KNOCKBACK_TIME = 1.5f;

  /// Seconds the explosion lives; authored.
  float lifeTime = 1;
  /// Strength of the knockback.
  float force = 25;
  /// Reach of the knockback around the centre, world units.
  float radius = 60;
  /// Scale of the zone from normalised time (0 to 1 over lifeTime).
  Curve scaleCurve;
  /// The child whose scale follows the curve; its trigger collider is the blast zone.
  Ref<Transform> detectZone;
  /// Shapes (the shock ring, the flash) whose alpha follows `fadeCurve` over the same time.
  std::vector<Ref<ShapeRenderer>> fade;
  /// Alpha factor from normalised time; empty keeps the shapes as authored.
  Curve fadeCurve;

  void Describe(Fields& f) override;
  /// Notes the authored alpha of the faded shapes.
  void OnCreate() override;
  /// Ages the explosion (scaled time) and removes it at the end of its life.
  void OnUpdate() override;
  /// Scales the zone by the curve, in step with the physics that tests it.
  void OnFixedUpdate() override;
  /// Throws back an enemy entering the zone, once per entry.
  void OnTriggerEnter(Collider& other) override;

  /// Seconds since the explosion appeared.
  float age() const { return _timer; }

 private:
  float Progress() const { return lifeTime > 0 ? _timer / lifeTime : 1; }

  float _timer = 0;
  std::vector<float> _alphas;
};
