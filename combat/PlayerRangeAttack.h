// PlayerRangeAttack: the ring around the player's ship that fades in while anything is in range
// of its detector and fades out when nothing is.
#pragma once

#include "combat/Detector.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class ShapeRenderer;

class PlayerRangeAttack : public VTBehaviour {
  COMPONENT(PlayerRangeAttack)

 public:
  /// The ring's renderer.
  Ref<ShapeRenderer> sprite;
  /// Seconds to fade the ring fully in or out.
  float timeFullVisible = 0.6f;

  /// Serialised: sprite, timeFullVisible.
  void Describe(Fields& f) override;
  /// Takes the ring's colour as the fully visible one and hides it.
  void OnStart() override;
  /// Fades towards visible while in range, towards hidden otherwise.
  void OnUpdate() override;
  /// The detector listener: in range when the list is not empty.
  void ReceiveTargets(DamagableList* damagables);
  bool isInRange() const { return _isInRange; }

 private:
  Color _baseColor = Color::White();
  Color _noColor = Color(1, 1, 1, 0);
  bool _isInRange = false;
  float _timer = 0;
};
