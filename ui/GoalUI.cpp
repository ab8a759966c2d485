#include "ui/GoalUI.h"

#include <algorithm>

#include "enemies/MapGoal.h"
#include "enemies/WavesManager.h"
#include "game/Game.h"
#include "game/Map.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(GoalUI, 0);

void GoalUI::Describe(Fields& f) {
  f.Required("tGoal", tGoal);
}

std::string GoalUI::GoalText(const MapGoal* goal, int wave, int kills) {
  if (!goal || !goal->active()) return "WAVE " + std::to_string(wave);
  std::string text =
      "WAVE " + std::to_string(std::min(wave, goal->waves)) + " / " + std::to_string(goal->waves);
  if (goal->kills > 0)
    text += "  \u00b7  KILLS " + std::to_string(std::min(kills, goal->kills)) + " / " +
            std::to_string(goal->kills);
  return text;
}

void GoalUI::OnUpdate() {
  Game* g = game();
  Map* map = g ? g->map() : nullptr;
  const MapGoal* goal = map ? map->GetComponent<MapGoal>() : nullptr;
  WavesManager* waves = WavesManager::Instance();
  const int wave = waves ? waves->currentWave : 0;
  const int kills = g ? g->killCount() : 0;
  // Kills only matter to a goal that counts them.
  const int shownKills = goal && goal->kills > 0 ? kills : 0;
  if (wave == _wave && shownKills == _kills && goal == _goal) return;
  _wave = wave;
  _kills = shownKills;
  _goal = goal;
  if (Text* t = tGoal.Get()) t->text = GoalText(goal, wave, kills);
}
