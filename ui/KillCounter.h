// KillCounter: the HUD's kill count — a label and an icon that flash red and shake on each kill.
#pragma once

#include "game/HudViews.h"
#include "runtime/core/Fields.h"

class Image;
class Text;

class KillCounter : public ACounter {
  COMPONENT(KillCounter)

 public:
  /// Seconds of the red flash and the shake.
  static constexpr float PULSE_TIME = 0.25f;

  Ref<Text> tKill;
  Ref<Image> iKill;

  /// Serialised: tKill, iKill.
  void Describe(Fields& f) override;
  /// Shows `amount`: 0 resets the label quietly; any other count flashes and shakes it.
  void UpdateCounter(int amount) override;
};
