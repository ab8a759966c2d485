// SpaceshipSO: one hull type — speeds and their curves, turn rate, unlock level, wreck, visual
// effects, loot table and camera framing.
#pragma once

#include "foundation/SoundCue.h"

#include <map>
#include <string>
#include <vector>

#include "game/ResourcesManager.h"
#include "loot/Droptable.h"
#include "runtime/core/Curve.h"
#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class FXEventSO;
class Template;

class SpaceshipSO : public DataAsset, public PreparedAsset {
  DATA_ASSET(SpaceshipSO)

 public:
  /// Player level at which this hull replaces the previous one.
  int unlockLevel = 1;
  /// Top speed, world units per second.
  float maxSpeed = 10;
  /// Seconds of the acceleration phase, and the speed factor over it (sampled 0..1).
  float accelerationSpeed = 1;
  Curve acceleration = Curve::Linear(0, 0, 1, 1);
  /// Seconds of the deceleration phase, and the speed factor over it (sampled 0..1).
  float decelerationSpeed = 1;
  Curve deceleration = Curve::Linear(0, 1, 1, 0);
  /// Turn rate of heading and bank, degrees per second.
  float angularSpeed = 180;
  /// The wreck left on death (may be empty).
  const Template* destroyedShip = nullptr;
  /// Heard when the hull is destroyed and leaves its wreck.
  SoundCue deathSound;
  std::vector<const FXEventSO*> VFXs;
  /// VFXs by name, built by Init.
  mutable std::map<std::string, const FXEventSO*> VFXDic;
  /// The loot a hull of this type scatters when it dies.
  Droptable droptable;
  /// Camera framing of this hull.
  float lookaheadTime = 0;
  float camDistance = 40;

  void Describe(Fields& f) override;
  /// Builds VFXDic from VFXs.
  void Init() override;
  /// Builds VFXDic as soon as the asset is read: enemy hulls are never prepared by the
  /// resources manager, and their first death would otherwise build it in play.
  void OnLoaded() override;
  /// The effect called `name`, or null (logged).
  const FXEventSO* FindVFX(const std::string& name) const;
};
