/*
 * Builds and steps a throwaway game world for tests. The constructor points the global asset root
 * at a temporary folder, writes items and pickups there and loads them; the destructor clears the
 * assets and puts the old root back. Because that root is shared by the whole process, only one
 * such world should exist at a time. Time moves only through Run and Frames, which tick the
 * runtime in fixed steps.
 */
#include "LootTestKit.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "foundation/TimerManager.h"
#include "loot/AItem.h"
#include "loot/CurrencySO.h"
#include "loot/ItemLooter.h"
#include "loot/ItemSpawner.h"
#include "player/Player.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Physics.h"

namespace {

// The item's name also serves as its file name here, so the pickup's settings point back at the
// item that spawns it.
std::string PickupJson(const std::string& item) {
  return R"({ "name": ")" + item + R"(Pickup", "layer": "Pickup",
    "components": [ { "type": "AItem", "settings": "@Items/)" +
         item + R"(" },
                    { "type": "SphereCollider", "radius": 0.3, "isTrigger": true } ] })";
}

// The display name and the file name are separate because they can differ: "UpgradePoint" uses the
// pickup file "Points".
std::string ItemJson(const char* type, const std::string& name, const std::string& file) {
  return std::string(R"({ "type": ")") + type + R"(", "Name": ")" + name +
         R"(", "prefab": "@Pickups/)" + file + R"(" })";
}

}  // namespace

LootWorld::LootWorld() {
  // The old root must be read before it is replaced, or the destructor could not restore it.
  previous = Assets::Root();
  Assets::SetRoot(dir.path());
  Assets::Clear();
  Layers::Set({"Default", "UI", "Player", "Enemy", "Planet", "Pickup"});
  dir.Write("Items/Xp.json", ItemJson("CurrencySO", "Xp", "Xp"));
  dir.Write("Items/Points.json", ItemJson("CurrencySO", "UpgradePoint", "Points"));
  dir.Write("Items/Gem.json", ItemJson("ItemSO", "Gem", "Gem"));
  for (const char* name : {"Xp", "Points", "Gem"})
    dir.Write(std::string("Pickups/") + name + ".json", PickupJson(name));
  // Loaded assets are const, but the tests change account balances, hence the cast. The pointers
  // are not deleted here.
  xp = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/Xp"));
  points = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/Points"));
  gem = const_cast<ItemSO*>(Assets::TryLoad<ItemSO>("Items/Gem"));
  rt.scene().CreateGameObject("Timers")->AddComponent<TimerManager>();
  GameObject* s = rt.scene().CreateGameObject("Spawner");
  // The object stays inactive until the radius and range are set, so the spawner does not become
  // active with unset values.
  s->SetActive(false);
  spawner = s->AddComponent<ItemSpawner>();
  spawner->spawnRadius = 1;
  spawner->range = {2, 4};
  s->SetActive(true);
}

LootWorld::~LootWorld() {
  Assets::Clear();
  Assets::SetRoot(previous);
}

void LootWorld::Run(double seconds) {
  // Adding 0.5 rounds to the nearest frame: a quotient of 14.9999 for 0.25 s gives 15 and not 14.
  Frames(static_cast<int>(seconds / STEP + 0.5));
}

void LootWorld::Frames(int frames) {
  for (int i = 0; i < frames; ++i) rt.Tick(STEP);
}

AItem* LootWorld::Place(ItemSO& kind, const Vec3& position) {
  GameObject* go = Instantiate(*kind.prefab.value, position, mathf::IDENTITY);
  // Passes the new position to physics at once, so that queries made before the next tick find the
  // pickup.
  Physics::SyncTransforms();
  return go->GetComponent<AItem>();
}

ItemLooter* LootWorld::AddLooter(const Vec3& position, float detectRadius, float collectRadius) {
  GameObject* go = rt.scene().CreateGameObject("Looter");
  go->SetActive(false);
  go->transform().SetPosition(position);
  ItemLooter* looter = go->AddComponent<ItemLooter>();
  looter->detectRadius = detectRadius;
  looter->collectRadius = collectRadius;
  looter->mask = Layers::GetMask({"Pickup"});
  go->SetActive(true);
  return looter;
}

Player* LootWorld::AddPlayer() {
  // The world keeps the template, because the player receives only a plain pointer to it.
  _hull = Template::FromJson(Json::parse(R"({ "name": "Hull",
      "components": [ { "type": "Spaceship", "maxHealth": 10 } ] })"),
                             "hull");
  GameObject* go = rt.scene().CreateGameObject("Player");
  Player* p = go->AddComponent<Player>();
  p->SetSpaceship(_hull.get());
  return p;
}

int LootWorld::CountPickups() const {
  std::vector<AItem*> all;
  const_cast<Runtime&>(rt).scene().FindObjectsOfType(all, true);
  int n = 0;
  // Objects marked for destruction can still be found in the scene, so they are left out of the
  // count.
  for (AItem* a : all)
    if (!a->gameObject().destroyMarked()) ++n;
  return n;
}
