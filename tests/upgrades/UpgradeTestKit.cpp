/*
 * Builds a small world for upgrade tests from asset files written into the scene's own folder and
 * loaded back through Assets. The constructor makes the managers first, then the player and its
 * hull. After that the Write helpers add templates and catalogue entries, StartRun hands entries
 * to the manager and enters Playing, and Buy gives upgrades straight to the player. Shots,
 * ShotKinds and ShieldLook look up the current hull on each call, so they also work after
 * ExchangeHull.
 */
#include "UpgradeTestKit.h"

#include "combat/Turret.h"
#include "game/Game.h"
#include "game/ResourcesManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/Shield.h"
#include "upgrades/UpgradesManager.h"

namespace {
// Both player shots are written from this same text, so only the identity of the loaded template
// tells them apart.
const char* const SHOT = R"({ "name": "Shot" })";
// Both turrets start on Shots/Normal, which is index 0 in projectilesPlayer, so a fresh hull has
// shot kinds 0 and 0.
const char* const HULL = R"({ "name": "Hull", "layer": "Player", "components": [
    { "type": "Spaceship", "maxHealth": 100, "detector": ".", "turrets": ["T0", "T1"],
      "shield": "Shield" },
    { "type": "Detector", "radius": 10, "mask": ["Enemy"] },
    { "type": "SphereCollider", "radius": 1 } ],
  "children": [
    { "name": "T0", "components": [ { "type": "BasicTurret", "projectile": "@Shots/Normal" } ] },
    { "name": "T1", "components": [ { "type": "BasicTurret", "projectile": "@Shots/Normal" } ] },
    { "name": "Shield", "components": [ { "type": "Shield", "shieldUpgrades": ["L0", "L1", "L2"] } ],
      "children": [ { "name": "L0" }, { "name": "L1" }, { "name": "L2" } ] } ] })";
}  // namespace

UpgradeWorld::UpgradeWorld(std::vector<int> weights) {
  scene.WriteAsset("Shots/Normal", SHOT);
  scene.WriteAsset("Shots/Pierce", SHOT);
  // The resources manager checks at creation that the maps it counts exist.
  scene.WriteAsset("Maps/Map0", R"({ "name": "Map0" })");
  Scene& s = scene.scene();
  GameObject* r = s.CreateGameObject("Resources");
  // The object stays inactive until the rarities and shots are filled in, so it is never switched
  // on with half its data.
  r->SetActive(false);
  resources = r->AddComponent<ResourcesManager>();
  for (size_t i = 0; i < weights.size(); ++i) {
    std::string path = "Rarities/R" + std::to_string(i);
    // With weights {10, 0, 5}, R1 gets weight 0 and costPoint 2. An upgrade's rarity number is the
    // index in this list, so the push order matters.
    scene.WriteAsset(path, R"({ "type": "RaritySO", "nameRarity": "R)" + std::to_string(i) +
                               R"(", "weight": )" + std::to_string(weights[i]) +
                               R"(, "costPoint": )" + std::to_string(i + 1) + " }");
    resources->rarities.push_back(Assets::TryLoad<RaritySO>(path));
  }
  // ShotKinds returns positions in this list: 0 is Normal, 1 is Pierce.
  resources->projectilesPlayer = {Assets::TryLoadTemplate("Shots/Normal"),
                                  Assets::TryLoadTemplate("Shots/Pierce")};
  r->SetActive(true);
  manager = s.CreateGameObject("Upgrades")->AddComponent<UpgradesManager>();
  // Its only curve key is [0, 0], so it adds nothing. Plain upgrades use it to test offers and
  // tiers without changing stats.
  scene.WriteAsset("Prefabs/Up/Nothing", R"({ "name": "Nothing", "components": [
      { "type": "StatsUpgrades", "statsGived": [
        { "stat": "LifeSteal", "modifier": { "type": "Add" }, "curveScale": [[0, 0]] } ] } ] })");

  GameObject* p = s.CreateGameObject("Player");
  p->layer = Layers::NameToLayer("Player");
  owned = p->AddComponent<PlayerUpgrades>();
  Player* player = p->AddComponent<Player>();
  // Linked before SetSpaceship, so the hull goes to a player that already has its upgrades.
  player->upgrades = owned;
  scene.player = player;
  hull = &scene.MakeTemplate(HULL, "Hull");
  player->SetSpaceship(hull);
}

// The arguments are pasted into the JSON unescaped; keys must itself be a JSON list such as [[0,
// 0], [1, 5]].
void UpgradeWorld::WriteStatTemplate(const std::string& file, const std::string& stat,
                                     const std::string& type, const std::string& keys) {
  scene.WriteAsset("Prefabs/Up/" + file, R"({ "name": ")" + file + R"(", "components": [
      { "type": "StatsUpgrades", "statsGived": [ { "stat": ")" +
                                             stat + R"(", "modifier": { "weight": 1, "type": ")" +
                                             type + R"(" }, "curveScale": )" + keys + " } ] } ] }");
}

void UpgradeWorld::WriteBehaviourTemplate(const std::string& name) {
  scene.WriteAsset(
      "Prefabs/Up/" + name,
      R"({ "name": ")" + name + R"(", "components": [ { "type": "BehaviourChangerUpgrade" } ] })");
}

const UpgradeSO* UpgradeWorld::WriteUpgrade(const std::string& file, const std::string& name,
                                            const std::string& family, int rarity, int tierMax,
                                            const std::string& prefab) {
  // The "@" is added here, so prefab is passed as a bare path.
  scene.WriteAsset("Upgrades/" + file,
                   R"({ "type": "UpgradeSO", "Name": ")" + name + R"(", "typeUpgrade": ")" +
                       family + R"(", "rarity": )" + std::to_string(rarity) + R"(, "tierMax": )" +
                       std::to_string(tierMax) + R"(, "upgradePrefab": "@)" + prefab + R"(" })");
  return Assets::TryLoad<UpgradeSO>("Upgrades/" + file);
}

const UpgradeSO* UpgradeWorld::Plain(const std::string& name, int rarity, int tierMax,
                                     const std::string& family) {
  // The name is also the file name, so two entries in one world need different names.
  return WriteUpgrade(name, name, family, rarity, tierMax, "Prefabs/Up/Nothing");
}

const UpgradeSO* UpgradeWorld::Behaviour(const std::string& key) {
  WriteBehaviourTemplate("Behaviour-" + key);
  return WriteUpgrade(key, key, "Utility", 0, 5, "Prefabs/Up/Behaviour-" + key);
}

void UpgradeWorld::StartRun(const std::vector<const UpgradeSO*>& upgrades) {
  // Set before the state change, because entering Playing fills the pool from this list.
  manager->upgradesSO = upgrades;
  scene.SetState(static_cast<int>(Game::States::Playing));
}

void UpgradeWorld::Buy(const UpgradeSO* upgrade, int times) {
  for (int i = 0; i < times; ++i) owned->AddUpgrades(upgrade);
}

void UpgradeWorld::ExchangeHull() {
  // References taken from ship() before this belong to the old hull; fetch them again.
  scene.player->SetSpaceship(hull);
}

Spaceship& UpgradeWorld::ship() {
  return *scene.player->spaceship();
}

std::vector<int> UpgradeWorld::Shots() {
  std::vector<int> shots;
  // -99 marks an empty turret reference, so it can't pass for a real bullet count.
  for (Ref<Turret>& t : ship().turrets) shots.push_back(t ? t->bulletNb : -99);
  return shots;
}

std::vector<int> UpgradeWorld::ShotKinds() {
  std::vector<int> kinds;
  for (Ref<Turret>& t : ship().turrets) {
    // Stays -1 for an empty turret reference as well as for a projectile outside the list.
    int kind = -1;
    for (size_t i = 0; i < resources->projectilesPlayer.size(); ++i)
      if (t && t->projectile == resources->projectilesPlayer[i]) kind = static_cast<int>(i);
    kinds.push_back(kind);
  }
  return kinds;
}

int UpgradeWorld::ShieldLook() {
  Shield* s = ship().shield.Get();
  // -2 means the hull has no shield, which keeps it apart from -1, a shield showing no look.
  return s ? s->shownLook() : -2;
}
