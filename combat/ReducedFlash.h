// ReducedFlash: marks a glow that the player's reduced-flashes choice softens — an explosion's
// flash, burst or shock ring. When its object is created with flashes reduced, every particle
// emitter on the object has its colours' alpha, and every shape renderer its colour's alpha and
// its emission, scaled by `intensity`; with full flashes it changes nothing.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class ReducedFlash : public Component {
  COMPONENT(ReducedFlash)

 public:
  /// Share of the authored brightness kept when flashes are reduced, 0..1.
  float intensity = 0.35f;

  /// Serialised: intensity.
  void Describe(Fields& f) override;
  /// Softens the object's emitters and shapes (before the effects that read their colours).
  void OnCreate() override;
};
