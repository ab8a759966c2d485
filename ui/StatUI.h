// StatUI: one row of the stats panel — the current value of one of the player ship's stats,
// recomputed from the ship's base values and stat modifiers when the panel opens.
#pragma once

#include <string>

#include "combat/StatType.h"
#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Spaceship;
class Text;

class StatUI : public UIElement {
  COMPONENT(StatUI)

 public:
  /// The stat this row shows.
  StatType type = StatType::Health;
  /// The value's label.
  Ref<Text> tAmount;

  void Describe(Fields& f) override;
  /// Recomputes and shows the value from the player's current ship ("0" without one).
  void UpdateUI();
  /// What the row shows for `type` on `ship`: health, speed and damage as whole numbers, volleys
  /// per second of the first turret with two decimals, regeneration per 5 s, defence in percent;
  /// "0" for the rest.
  static std::string Format(StatType type, const Spaceship& ship);
};
