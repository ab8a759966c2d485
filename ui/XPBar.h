// XPBar: the experience bar of the HUD with the level label. The slider follows the experience
// account towards the next level; a level-up empties it and punches the label, which reads
// "等级 " followed by the level (the first label, before any level change, is "Level 1").
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Slider;
class Text;
class XPBehaviour;

class XPBar : public UIElement {
  COMPONENT(XPBar)

 public:
  /// Seconds of the slider's glide and of the label's punch.
  static constexpr float FILL_TIME = 0.15f;
  static constexpr float PUNCH_TIME = 0.15f;
  /// Growth of the label's scale at the top of the punch.
  static constexpr float PUNCH = 0.15f;

  /// The tracker shown; the player's when not authored.
  Ref<XPBehaviour> target;
  /// Progress towards the next level, 0 to 1.
  Ref<Slider> sXp;
  Ref<Text> tLevel;

  void Describe(Fields& f) override;
  /// Empties the slider, writes "Level 1" and listens to the tracker's account and level.
  void OnCreate() override;

  /// The label for `level`: "等级 " and the level in decimal digits.
  static std::string LevelText(int level);

 private:
  void OnXpChanged(int amount);
  void OnLevelChanged(int level);
};
