// ProjectileSO: what one kind of shot is — speed, hit radius, lifetime, hit layers, hit effect
// and piercing (a positive destroyDelay keeps it flying after its first hit). The player's and
// the enemies' shots differ only by these.
#pragma once

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class Template;

class ProjectileSO : public DataAsset {
  DATA_ASSET(ProjectileSO)

 public:
  /// Seconds of game time after which the shot ends whatever happens.
  float lifeTime = 5;
  /// Radius of the hit sphere, world units.
  float radius = 0.3f;
  /// World units per second of game time.
  float speed = 40;
  /// Seconds between the first hit and the end; 0 or less ends the shot at the hit.
  float destroyDelay = 0;
  /// Layers the hit sphere sees (targets and obstacles).
  LayerMask layerHit;
  /// The hit effect; may be empty.
  const Template* fxHit = nullptr;

  /// Serialised: lifeTime, radius, speed (each above 0), destroyDelay, layerHit (required),
  /// fxHit.
  void Describe(Fields& f) override;
};
