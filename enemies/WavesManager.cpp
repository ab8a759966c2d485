/*
 * Turns game time into enemies in two stages. One clock in OnUpdate opens waves, and NextEvent
 * copies each wave's stacks into a pending pool; a second clock ticks once a second, and
 * PassiveSpawn then draws from that pool and places enemies around the player. Entering Playing
 * starts the clocks and entering Home clears them. currentWave gives both the list index and the
 * next wave's due time, so it must advance with every wave.
 */
#include "enemies/WavesManager.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "combat/StatsManager.h"
#include "enemies/EnnemiesManager.h"
#include "player/Player.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "services/AnalyticsManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(WavesManager, -2);

void EnemyStack::Describe(Fields& f) {
  f("typeEnemy", typeEnemy);
  f.Range("count", count, 0, 100000);
}

void WavesEvent::Describe(Fields& f) {
  f("ennemies", *ennemies);
}

void WavesManager::Describe(Fields& f) {
  f("ActivateWaves", ActivateWaves);
  f("radiusTorus", radiusTorus);
  f.Required("wavesEvents", wavesEvents);
  f.Range("timeBeforeTwoWaves", timeBeforeTwoWaves, 0.01, 36000);
}

void WavesManager::OnCreate() {
  Singleton<WavesManager>::OnCreate();
  Validate(wavesEvents, *this, "wavesEvents");
  ReserveSpawnRoom();
  // Nothing here removes the provider, so it holds a Ref and tests it before reading; a bare
  // pointer could dangle once this component is gone.
  Ref<WavesManager> self(this);
  RunSummary::AddProvider([self] {
    if (self) RunSummary::SetJson("wave", Json(self->currentWave));
  });
}

void WavesManager::OnStart() {
  onWavesEvent.Add(this, [](WavesEvent) {});
  if (Game* g = game()) g->onStateChange().Add(this, &WavesManager::OnStateChanged);
}

void WavesManager::OnStateChanged(Game::States state) {
  if (state == Game::States::Playing && ActivateWaves) StartTimerGlobal();
  if (state == Game::States::Home) ResetAll();
}

void WavesManager::StartTimerGlobal() {
  _timerStarted = true;
  NextEvent();
}

void WavesManager::OnUpdate() {
  if (!_timerStarted) return;
  const float dt = Time::deltaTime();
  _globalTimer += dt;
  // Wave n + 1 is due at n times the interval: at 30 s, wave 2 opens at 30 and wave 3 at 60.
  // Measuring from the start of the run keeps a late frame from delaying later waves.
  if (_globalTimer - timeBeforeTwoWaves * static_cast<float>(currentWave) >= 0) NextEvent();
  _secondTimer += dt;
  if (_secondTimer >= 1) {
    // Subtracting carries the excess over: with 0.4 s frames the third reaches 1.2, and 0.2 counts
    // towards the next second.
    _secondTimer -= 1;
    PassiveSpawn();
  }
}

void WavesManager::NextEvent() {
  // Counted even when the list is empty; otherwise a due wave would stay due and NextEvent would
  // run on every update.
  ++currentWave;
  ReportWaveToAnalytics();
  if (wavesEvents.empty()) return;
  // Past the authored list, a copy of a random earlier entry (repeats included) is appended.
  if (currentWave - 1 >= static_cast<int>(wavesEvents.size()))
    wavesEvents.push_back(
        wavesEvents[static_cast<size_t>(Random::Range(0, static_cast<int>(wavesEvents.size())))]);
  // The copy holds a share of the stack array, so the entry stays valid if a listener replaces
  // wavesEvents during Invoke.
  const WavesEvent entry = wavesEvents[static_cast<size_t>(currentWave - 1)];
  int sum = 0;
  for (const EnemyStack& stack : *entry.ennemies) {
    // Copied by value because PassiveSpawn lowers the pool's counts, while the authored array is
    // shared with repeats and must keep its own.
    _curEnnemiesToSpawn.push_back(stack);
    sum += stack.count;
  }
  // Replaces the old rate, so leftovers of earlier waves trickle at the newest wave's pace. A wave
  // of 90 gives 3 a second.
  _ratioEnemyTimer = static_cast<float>(sum) / TRICKLE_SECONDS;
  onWavesEvent.Invoke(entry);
}

void WavesManager::ReportWaveToAnalytics() {
  VTManager* hub = vtManager();
  AnalyticsManager* analytics = hub ? hub->analyticsManager.Get() : nullptr;
  if (analytics) analytics->AddCustomEvent(static_cast<int>(Game::CustomEvent::WavesCompleted), 1);
}

void WavesManager::PassiveSpawn() {
  int total = 0;
  for (const EnemyStack& stack : _curEnnemiesToSpawn) total += stack.count;
  // The upper bound is exclusive, so j is -1, 0 or 1. A rate of 3.5 truncates to 3 and asks for 2
  // to 4 enemies; the pool's total caps that, and a negative n skips the loop.
  const int j = Random::Range(-1, 2);
  const int n = std::min(total, j + static_cast<int>(std::trunc(_ratioEnemyTimer)));
  for (int i = 0; i < n && !_curEnnemiesToSpawn.empty(); ++i) {
    // Each stack is equally likely, whatever its count.
    const size_t k =
        static_cast<size_t>(Random::Range(0, static_cast<int>(_curEnnemiesToSpawn.size())));
    EnemyStack& stack = _curEnnemiesToSpawn[k];
    // Read before the erase, which invalidates the reference.
    const AEnemy::TypeEnemy kind = stack.typeEnemy;
    if (--stack.count <= 0)
      _curEnnemiesToSpawn.erase(_curEnnemiesToSpawn.begin() + static_cast<long>(k));
    SpawnEnemy(kind, 1);
  }
}

void WavesManager::NeedSpawnEnemy() {
  if (_curEnnemiesToSpawn.empty()) return;
  const size_t k =
      static_cast<size_t>(Random::Range(0, static_cast<int>(_curEnnemiesToSpawn.size())));
  SpawnEnemy(_curEnnemiesToSpawn[k].typeEnemy, 1);
}

void WavesManager::SpawnEnemy(AEnemy::TypeEnemy kind, int count) {
  EnnemiesManager* registry = EnnemiesManager::Instance();
  if (!registry) return;
  for (int i = 0; i < count; ++i) {
    const Vec3 position = GetRandomPointInMap();
    AEnemy* enemy = registry->SpawnEnemy(kind);
    if (!enemy) continue;
    Transform& t = enemy->transform();
    t.SetPosition(position);
    t.SetLocalEulerAngles(Vec3(0, Random::Range(0.0f, 360.0f), 0));
  }
}

void WavesManager::UseWaves(const std::vector<WavesEvent>& waves, const Component& owner,
                            const char* field) {
  // Checked before the assignment, so a throw leaves the current list in place.
  Validate(waves, owner, field);
  wavesEvents = waves;
  ReserveSpawnRoom();
}

void WavesManager::ReserveSpawnRoom() {
  // Waves overlap while their enemies trickle in: room for every authored wave's stacks at once,
  // so a new wave does not grow the spawn list in play.
  size_t stacks = 0;
  for (const WavesEvent& e : wavesEvents) stacks += e.ennemies ? e.ennemies->size() : 0;
  _curEnnemiesToSpawn.reserve(stacks);
}

int WavesManager::wavesSurvived() const {
  if (!_timerStarted || timeBeforeTwoWaves <= 0) return 0;
  // At 75 s with 30 s waves this gives 2, while currentWave is already 3.
  return static_cast<int>(std::floor(_globalTimer / timeBeforeTwoWaves));
}

void WavesManager::ResetAll() {
  // The spawn rate is not reset: it has no effect on an empty pool.
  _curEnnemiesToSpawn.clear();
  _globalTimer = 0;
  _secondTimer = 0;
  currentWave = 0;
  _timerStarted = false;
}

Vec3 WavesManager::GetRandomPointInMap() const {
  Player* p = player();
  const Vec3 centre = p ? p->transform().position() : Vec3(0);
  return GetRandomPositionInTorus(centre, radiusTorus.y, radiusTorus.x);
}

Vec3 WavesManager::GetRandomPositionInTorus(const Vec3& offset, float ringRadius,
                                            float wallRadius) {
  const float angle = Random::value() * 6.28f;
  const Vec2 d = Random::insideUnitCircle();
  // With ring 60 and wall 8, angle 0 and d = (0.5, -0.25) give x + 4 and z + 58. Horizontal
  // distance stays between 52 and 68, and the height is the centre's.
  return {offset.x + std::sin(angle) * ringRadius + d.x * wallRadius, offset.y,
          offset.z + std::cos(angle) * ringRadius + d.y * wallRadius};
}

namespace {
// The JSON path of `c` inside the file its object tree was loaded from, and that file.
std::string JsonPathOf(const Component& c, std::string& file) {
  std::string path;
  const GameObject* go = &c.gameObject();
  const auto& comps = go->components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i] == &c) path = "/components/" + std::to_string(i);
  // Climbs towards the root, prepending one step per level, and stops at the first node made from
  // a template, since the path is relative to that file. Component 2 on the second child of a
  // nested template root gives /children/1/components/2. If no such node is found, file keeps the
  // caller's value.
  for (const Transform* t = &go->transform(); t; t = t->parent()) {
    const GameObject& node = t->gameObject();
    if (node.sourceTemplate()) {
      file = node.sourceTemplate()->path();
      // A scene root stands for a child of the scene file's root.
      if (!t->parent()) path = "/children/" + std::to_string(node.scene().RootIndex(node)) + path;
      break;
    }
    path = "/children/" + std::to_string(t->GetSiblingIndex()) + path;
  }
  return path;
}
}  // namespace

void WavesManager::Validate(const std::vector<WavesEvent>& waves, const Component& owner,
                            const char* field) const {
  Scene& scene = gameObject().scene();
  const EnnemiesManager* registry = scene.FindObjectOfType<EnnemiesManager>(true);
  StatsManager* stats = scene.FindObjectOfType<StatsManager>(true);
  for (size_t i = 0; i < waves.size(); ++i) {
    const std::vector<EnemyStack>& stacks = *waves[i].ennemies;
    for (size_t j = 0; j < stacks.size(); ++j) {
      const char* missing = nullptr;
      if (!registry || !registry->FindTemplate(stacks[j].typeEnemy))
        missing = "an enemy kind with a template in EnnemiesManager.ennemiesShips";
      else if (!stats || !stats->FindEnemyStats(stacks[j].typeEnemy))
        missing = "an enemy kind with a stat table in StatsManager.ennemisStats";
      if (!missing) continue;
      std::string file = "the scene";
      // For the second stack of the first wave the path ends in /0/ennemies/1/typeEnemy.
      std::string at = JsonPathOf(owner, file) + "/" + field + "/" + std::to_string(i) +
                       "/ennemies/" + std::to_string(j) + "/typeEnemy";
      throw AssetError(file + ": at " + at + ": expected " + missing);
    }
  }
}
