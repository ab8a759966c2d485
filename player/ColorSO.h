// ColorSO: the two colours a hull flashes towards when hit or healed, and how far a softened
// flash goes towards them when the player chose reduced flashes.
#pragma once

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class ColorSO : public DataAsset {
  DATA_ASSET(ColorSO)

 public:
  /// Main colour to flash towards.
  Color blink{1, 1, 1, 1};
  /// Emission colour to flash towards.
  Color blinkEmission{0, 0, 0, 1};
  /// Reduced flashes: the share of the way to `blink` (and of `blinkEmission`) a flash goes.
  float reducedStrength = 0.35f;

  void Describe(Fields& f) override {
    f("blink", blink);
    f("blinkEmission", blinkEmission);
    f.Range("reducedStrength", reducedStrength, 0, 1);
  }
};
