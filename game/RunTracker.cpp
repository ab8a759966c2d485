#include "game/RunTracker.h"

#include <cmath>

#include "combat/CombatEvents.h"
#include "enemies/WavesManager.h"
#include "game/DataManager.h"
#include "game/ResourcesManager.h"
#include "planets/PlanetManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/platform/WallClock.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/UpgradeSO.h"

REGISTER_COMPONENT(RunTracker, -1);

namespace {
// Purchases a run is expected to hold at most; more only grow the list once more.
constexpr size_t BOUGHT_ROOM = 128;
// Of them, purchases whose name gets its room at the run's start (a name longer than a short
// string holds would otherwise take the heap at the planet), and the characters of that room.
constexpr size_t NAMED_ROOM = 32;
constexpr size_t NAME_ROOM = 47;
// Levels, waves and hull changes a run is expected to reach at most: their lists get this room
// at the run's start, so a level-up or a new wave does not grow the record in play.
constexpr size_t LEVEL_ROOM = 64;
constexpr size_t WAVE_ROOM = 64;
constexpr size_t HULL_ROOM = 16;
}  // namespace

void RunTracker::OnCreate() {
  Singleton<RunTracker>::OnCreate();
  if (Game* g = game()) g->onStateChange().Add(this, &RunTracker::OnStateChanged);
  Ref<RunTracker> self(this);
  RunSummary::AddProvider([self] {
    if (!self) return;
    ResourcesManager* r = resourcesManager();
    DataManager* d = dataManager();
    RunSummary::SetJson("map", r ? r->mapLastNumber() + 1 : 0);
    RunSummary::SetJson("runsPlayed", self->finished().size());
    RunSummary::SetJson("bestRuns", d ? d->GetBestRuns().runs.size() : 0);
  });
  CombatEvents::onPlayerDealt().Add(this, [this](float d) {
    if (_playing) _current.damageDealt += d;
  });
  CombatEvents::onPlayerTaken().Add(this, [this](float d) {
    if (_playing) _current.damageTaken += d;
  });
}

void RunTracker::OnStart() {
  Player* p = player();
  if (p && p->upgrades) p->upgrades->onUpgradeAdded().Add(this, &RunTracker::OnBought);
}

void RunTracker::OnStateChanged(Game::States state) {
  switch (state) {
    case Game::States::Playing:
      Begin();
      break;
    case Game::States::Lose: {
      Game* g = game();
      File(g && g->runQuit() ? RunRecord::Outcome::Quit : RunRecord::Outcome::Lose);
      break;
    }
    case Game::States::Win:
      File(RunRecord::Outcome::Win);
      break;
    default:
      break;
  }
}

void RunTracker::Begin() {
  _current = RunRecord();
  // Room for a run's purchases up front, so buying at a planet does not grow the record mid-run.
  _current.bought.reserve(BOUGHT_ROOM);
  _current.levelTimes.reserve(LEVEL_ROOM);
  _current.killsPerWave.reserve(WAVE_ROOM);
  _current.hulls.reserve(HULL_ROOM);
  _nameRoom.resize(NAMED_ROOM);
  for (std::string& name : _nameRoom) name.reserve(NAME_ROOM);
  _playing = true;
  _hullIndex = -1;
  _waveKillBase = 0;
  if (ResourcesManager* r = resourcesManager()) _current.map = r->mapLastNumber() + 1;
  if (DataManager* d = dataManager()) _current.stage = d->GetLevel();
  if (Runtime* rt = Runtime::Current()) _current.seed = rt->options().seed;
  _current.date = UtcDate::Today().ToShortText();
  TrackHull();
}

void RunTracker::OnUpdate() {
  if (!_playing) return;
  _current.seconds += Time::deltaTime();
  if (Game* g = game()) _current.kills = g->killCount();
  if (Player* p = player()) {
    while (_current.level < p->level()) {
      ++_current.level;
      _current.levelTimes.push_back(_current.seconds);
    }
  }
  TrackHull();
  TrackWaves();
}

void RunTracker::TrackHull() {
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  if (!ship || !ship->settings || p->currentShip() == _hullIndex) return;
  _hullIndex = p->currentShip();
  _current.hull = ship->settings->name;
  _current.hulls.push_back(_current.hull);
}

void RunTracker::TrackWaves() {
  WavesManager* waves = WavesManager::Instance();
  if (!waves) return;
  std::vector<int>& perWave = _current.killsPerWave;
  while (static_cast<int>(perWave.size()) < waves->currentWave) {
    perWave.push_back(0);
    _waveKillBase = _current.kills;
  }
  if (!perWave.empty()) perWave.back() = _current.kills - _waveKillBase;
  _current.waves = waves->currentWave;
}

void RunTracker::OnBought(const UpgradeSO* upgrade) {
  if (!_playing || !upgrade) return;
  if (_nameRoom.empty()) {
    _current.bought.push_back(upgrade->Name);
    return;
  }
  // The moved name keeps its room.
  _nameRoom.back().assign(upgrade->Name);
  _current.bought.push_back(std::move(_nameRoom.back()));
  _nameRoom.pop_back();
}

void RunTracker::TakeFinalFacts() {
  TrackHull();
  TrackWaves();
  FillEndFacts(_current);
}

void RunTracker::FillEndFacts(RunRecord& r) const {
  if (Game* g = game()) r.kills = g->killCount();
  r.upgrades.clear();
  Player* p = player();
  if (p && p->upgrades)
    for (const Ref<AUpgrade>& u : p->upgrades->upgrades())
      if (u && u->settings()) r.upgrades.push_back({u->settings()->Name, u->tier()});
  if (auto* field = gameObject().scene().FindObjectOfType<PlanetManager>())
    r.planetsUsed = field->planetsUsed();
}

void RunTracker::File(RunRecord::Outcome outcome) {
  if (!_playing) return;
  _playing = false;
  TakeFinalFacts();
  // Filed in whole milliseconds, as the best runs keep it, so the run compares equal to itself.
  _current.seconds = std::round(_current.seconds * 1000.0) / 1000.0;
  _current.outcome = outcome;
  _finished.push_back(_current);
  _lastPlace = -1;
  if (DataManager* d = dataManager()) _lastPlace = d->AddBestRun(_current);
}

nlohmann::json RunTracker::RecordsJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const RunRecord& r : _finished) list.push_back(r.ToJson());
  if (_playing) {
    RunRecord now = _current;
    FillEndFacts(now);
    list.push_back(now.ToJson());
  }
  return list;
}
