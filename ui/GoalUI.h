// GoalUI: the HUD's goal line under the top bars — "WAVE 3 / 20" on a map with a goal (with
// "· KILLS 45 / 100" when it asks for kills), "WAVE 3" on an endless map. It rewrites its text
// only when a number changes.
#pragma once

#include <string>

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Map;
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
  /// The same line written into `out`, reusing its storage (no heap once it has room).
  static void WriteGoalText(std::string& out, const MapGoal* goal, int wave, int kills);

 private:
  /// Bytes of the longest line: four numbers of up to 11 characters and the words between.
  static constexpr size_t GOAL_TEXT_ROOM = 96;

  /// The first MapGoal on `map`'s object, remembered while it lives there.
  const MapGoal* FindGoal(const Map* map);

  int _wave = -1;
  int _kills = -1;
  const void* _goal = nullptr;
  Ref<MapGoal> _foundGoal;
};
