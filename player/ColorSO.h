// ColorSO: the two colours a hull flashes towards when hit or healed.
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

  void Describe(Fields& f) override {
    f("blink", blink);
    f("blinkEmission", blinkEmission);
  }
};
