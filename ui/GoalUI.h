// GoalUI: the HUD's goal line under the top bars — "WAVE 3 / 20" on a map with a goal (with
// "· KILLS 45 / 100" when it asks for kills), "WAVE 3" on an endless map. It rewrites its text
// only when a number changes.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class MapGoal;
class Text;

class GoalUI : public UIElement {
  COMPONENT(GoalUI)

 public:
  Ref<Text> tGoal;

  /// Serialised: tGoal.
  void Describe(Fields& f) override;
  /// Follows the live map's goal and the wave count.
  void OnUpdate() override;

  /// The line for wave `wave` of `goal` (none: an endless map) with `kills` made so far.
  static std::string GoalText(const MapGoal* goal, int wave, int kills);

 private:
  int _wave = -1;
  int _kills = -1;
  const void* _goal = nullptr;
};
