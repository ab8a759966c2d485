#include "services/AnalyticsManager.h"

#include "runtime/core/Time.h"

REGISTER_COMPONENT(AnalyticsManager, -10);

AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
  // Assigned rather than emplaced: clang does not see the nested struct with member
  // initialisers as default-constructible from inside its class.
  if (!_session) _session = SessionData{};
  return *_session;
}

int AnalyticsManager::GetPlaytime(float t) const {
  return static_cast<int>((Time::time() - t) * 1000.0f);
}

void AnalyticsManager::OnGameStarted(int level) {
  SessionData& s = GetSession();
  if (_openGame) s.games[*_openGame].playtime = GetPlaytime(_gamePlaytime);
  GameData game;
  game.level = level;
  s.games.push_back(game);
  _openGame = s.games.size() - 1;
  _gamePlaytime = Time::time();
  ++s.nb_start;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
  if (!_openGame) return;
  SessionData& s = GetSession();
  GameData& game = s.games[*_openGame];
  game.score = score;
  game.playtime = GetPlaytime(_gamePlaytime);
  --s.nb_start;
  game.status = win ? "WIN" : "LOSE";
  ++(win ? s.nb_win : s.nb_lose);
  _openGame.reset();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
  GetSession().events[key] += amount;
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
  if (key < 0 || key > 15) return;
  AddEvent("custom_event_" + std::to_string(key), amount);
}
