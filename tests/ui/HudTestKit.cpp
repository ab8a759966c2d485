/*
 * Builds a playable world out of small JSON assets written to a temporary folder, then wires the
 * game state, timers, stats and player by hand. The asset root is global, so the constructor
 * points it at that folder and the destructor puts the earlier one back. Assets have to be written
 * before they are loaded, and one step is run at the end so that tests begin with the start steps
 * done.
 */
#include "HudTestKit.h"

#include <nlohmann/json.hpp>

#include "combat/StatsManager.h"
#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "runtime/core/Assets.h"

HudWorld::HudWorld() {
  previous = Assets::Root();
  Assets::SetRoot(dir.path());
  Assets::Clear();
  dir.Write("Ships/Hull.json", R"({ "type": "SpaceshipSO", "maxSpeed": 14 })");
  dir.Write("Shots/Dot.json", R"({ "name": "Dot" })");
  dir.Write("Hulls/Hull.json", R"({ "components": [
      { "type": "Spaceship", "settings": "@Ships/Hull", "damages": 12, "turrets": ["Gun"] } ],
      "children": [ { "name": "Gun", "components": [
        { "type": "Turret", "fireRate": 1, "projectile": "@Shots/Dot" } ] } ] })");
  dir.Write("Items/Xp.json", R"({ "type": "CurrencySO", "Name": "Xp" })");
  dir.Write("Items/Points.json", R"({ "type": "CurrencySO", "Name": "UpgradePoints" })");
  xp = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/Xp"));
  points = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/Points"));
  Scene& s = rt.scene();
  game = s.CreateGameObject("Game")->AddComponent<Game>();
  s.CreateGameObject("Timers")->AddComponent<TimerManager>();
  GameObject* stats = s.CreateGameObject("Stats");
  // Kept inactive until playerStats has its entry, so activation finds the health curve in place.
  // The player below is held back the same way until its tracker and hull are set.
  stats->SetActive(false);
  StatsManager* sm = stats->AddComponent<StatsManager>();
  StatsValues health;
  health.scaleCurve = Curve::Linear(0, 100, 10, 200);
  sm->playerStats.push_back(health);
  stats->SetActive(true);
  GameObject* p = s.CreateGameObject("Player");
  p->SetActive(false);
  player = p->AddComponent<Player>();
  tracker = p->AddComponent<XPBehaviour>();
  tracker->xp = xp;
  tracker->upoint = points;
  // Level 2 costs 10 experience and level 3 costs 20; tests derive bar fractions from these
  // numbers.
  tracker->xpCurve = XpCurve({{2, 10}, {3, 20}});
  player->xpBehaviour = tracker;
  player->spaceships.push_back(Assets::TryLoadTemplate("Hulls/Hull"));
  p->SetActive(true);
  Run(STEP);  // start steps: Home, the first hull, the tracker's reset
}

HudWorld::~HudWorld() {
  Assets::Clear();
  Assets::SetRoot(previous);
}

void HudWorld::CopyAsset(const std::string& relative) {
  std::filesystem::path to = dir.path() / relative;
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(std::filesystem::path(STARWAKE_SOURCE_ASSETS) / relative, to,
                             std::filesystem::copy_options::overwrite_existing);
}

void HudWorld::Run(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.4 s gives 24 steps, and a single STEP gives 1 even
  // if the division lands slightly below it.
  for (int i = 0, n = static_cast<int>(seconds / STEP + 0.5); i < n; ++i) rt.Tick(STEP);
}
