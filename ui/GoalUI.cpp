#include "ui/GoalUI.h"

#include <algorithm>
#include <cstdio>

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
  std::string text;
  WriteGoalText(text, goal, wave, kills);
  return text;
}

void GoalUI::WriteGoalText(std::string& out, const MapGoal* goal, int wave, int kills) {
  // Written through a buffer on the stack into `out`'s own storage: the line changes at every
  // kill on a map that counts them.
  char line[GOAL_TEXT_ROOM];
  int n = 0;
  if (!goal || !goal->active())
    n = std::snprintf(line, sizeof line, "WAVE %d", wave);
  else if (goal->kills <= 0)
    n = std::snprintf(line, sizeof line, "WAVE %d / %d", std::min(wave, goal->waves), goal->waves);
  else
    n = std::snprintf(line, sizeof line, "WAVE %d / %d  \u00b7  KILLS %d / %d",
                      std::min(wave, goal->waves), goal->waves, std::min(kills, goal->kills),
                      goal->kills);
  out.assign(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
}

const MapGoal* GoalUI::FindGoal(const Map* map) {
  if (!map) return nullptr;
  // Components are only appended or removed, so a goal found on this object stays its first one
  // until it goes (its handle then reads as none). A map without one is asked again each frame.
  if (MapGoal* g = _foundGoal.Get(); g && &g->gameObject() == &map->gameObject()) return g;
  MapGoal* g = map->GetComponent<MapGoal>();
  _foundGoal = g;
  return g;
}

void GoalUI::OnUpdate() {
  Game* g = game();
  Map* map = g ? g->map() : nullptr;
  const MapGoal* goal = FindGoal(map);
  WavesManager* waves = WavesManager::Instance();
  const int wave = waves ? waves->currentWave : 0;
  const int kills = g ? g->killCount() : 0;
  // Kills only matter to a goal that counts them.
  const int shownKills = goal && goal->kills > 0 ? kills : 0;
  if (wave == _wave && shownKills == _kills && goal == _goal) return;
  _wave = wave;
  _kills = shownKills;
  _goal = goal;
  if (Text* t = tGoal.Get()) WriteGoalText(t->text, goal, wave, kills);
}
