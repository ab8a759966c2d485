/*
 * Polls the scheduler's and the game's counts on each update during play and calls Win once both
 * targets are reached; if either singleton is absent, its count reads as zero.
 */
#include "enemies/MapGoal.h"

#include <limits>

#include "enemies/WavesManager.h"
#include "game/Game.h"
#include "game/ResourcesManager.h"

REGISTER_COMPONENT(MapGoal, 0);

void MapGoal::Describe(Fields& f) {
  f.Range("waves", waves, 1, std::numeric_limits<int>::max());
  f.Range("kills", kills, 0, std::numeric_limits<int>::max());
}

void MapGoal::OnCreate() {
  VTBehaviour::OnCreate();
  ResourcesManager* resources = resourcesManager();
  _active = !(resources && resources->mapLastRandom());
}

void MapGoal::OnUpdate() {
  Game* g = game();
  if (!_active || !g || g->state() != Game::States::Playing) return;
  if (Met()) g->Win();
}

int MapGoal::wavesDone() const {
  WavesManager* w = WavesManager::Instance();
  return w ? w->wavesSurvived() : 0;
}

int MapGoal::killsDone() const {
  Game* g = game();
  return g ? g->killCount() : 0;
}

bool MapGoal::Met() const {
  // A kills target of 0 is met by a count of 0, so the waves alone decide.
  return wavesDone() >= waves && killsDone() >= kills;
}
