// PickupSpin: the idle motion of a pickup's picture — a slow turn in the play plane, a coin's
// flip (its width narrowing and widening as if it turned over) and a soft breathing of its size,
// each pickup at its own phase, so a field of loot shimmers instead of blinking in step. Put it on
// the visual child, not on the pickup's root: the looter stops the root's tweens when it takes a
// pickup, and the spin goes on while it flies in.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class PickupSpin : public Component {
  COMPONENT(PickupSpin)

 public:
  /// Turn rate about the local up axis, degrees per second of game time.
  float degreesPerSecond = 90;
  /// Relative size change of the breathing (0.1: between 0.9 and 1.1 times the rest size).
  float pulse = 0.1f;
  /// Breaths per second.
  float pulseRate = 1;
  /// Half-turns per second of the coin flip; 0 for none.
  float flipRate = 0;

  void Describe(Fields& f) override;
  /// Picks this pickup's phase from where it appears.
  void OnCreate() override;
  /// Turns and breathes by the frame's scaled step.
  void OnUpdate() override;

 private:
  float _phase = 0;
  float _angle = 0;
  float _flip = 0;
};
