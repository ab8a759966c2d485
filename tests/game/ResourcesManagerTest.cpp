// Map choice by level, map caching, numbered series and folder tables.
#include <gtest/gtest.h>

#include <set>

#include "TempDir.h"
#include "game/DataManager.h"
#include "game/Map.h"
#include "game/ResourcesManager.h"
#include "runtime/core/Runtime.h"

namespace {

// Checks how ResourcesManager picks, caches and loads assets. The fixture writes ten numbered map
// templates to a temporary asset root and sets up a DataManager, whose stored level GetMap reads,
// next to a manager configured for those ten maps. Tests set a level, clear the kept map when they
// want a new choice, and identify the result by the number in its path. Others remove or replace
// files to see how loading fails, or load numbered series, folders and plain JSON.
class ResourcesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = Assets::Root();
    Assets::SetRoot(dir.path());
    Assets::Clear();
    for (int i = 0; i < 10; ++i)
      dir.Write("Maps/Map" + std::to_string(i) + ".json",
                R"({ "components": [ { "type": "Map" } ] })");
    data = rt.scene().CreateGameObject("Data")->AddComponent<DataManager>();
    data->DeleteAll(true);
    GameObject* go = rt.scene().CreateGameObject("Resources");
    // The fields have to be set before activation, because the manager checks for its numbered
    // maps as it comes up.
    go->SetActive(false);
    resources = go->AddComponent<ResourcesManager>();
    resources->numberMaps = 10;
    resources->ignoreFirstMapRandom = 2;
    go->SetActive(true);
  }
  void TearDown() override {
    data->DeleteAll(true);
    Assets::Clear();
    Assets::SetRoot(previous);
  }
  int MapNumber(const Template* t) {
    // Searching from the end finds the file name and not the "Maps" folder. For "Maps/Map7.json"
    // the text after it is "7.json", and stoi stops at the dot and returns 7.
    return std::stoi(t->path().substr(t->path().rfind("Map") + 3));
  }
  void SetLevel(int level) { data->SetInt(DataManager::LEVEL, level); }

  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
  DataManager* data;
  ResourcesManager* resources;
};

TEST_F(ResourcesManagerTest, LevelsPlayTheNumberedMapsThenRandomOnesPastTheFirstIgnored) {
  for (int level = 1; level <= 10; ++level) {
    SetLevel(level);
    // Without this GetMap would hand back the map kept from the previous level.
    resources->SetMapLast(nullptr);
    EXPECT_EQ(MapNumber(resources->GetMap()), level - 1);
    EXPECT_EQ(resources->mapLastNumber(), level - 1);
    EXPECT_FALSE(resources->mapLastRandom()) << "numbered maps keep their goals";
  }
  std::set<int> seen;
  // Levels 11 to 15 lie past the ten numbered maps. If the eight remaining maps are drawn evenly,
  // the chance that 200 draws miss one is far below one in a billion.
  for (int i = 0; i < 200; ++i) {
    SetLevel(11 + i % 5);
    resources->SetMapLast(nullptr);
    seen.insert(MapNumber(resources->GetMap()));
    EXPECT_EQ(resources->mapLastNumber(), MapNumber(resources->mapLast()));
    EXPECT_TRUE(resources->mapLastRandom()) << "a random map plays endlessly";
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  // GetMap ran 210 times in the two loops, so the repeats were served from the cache.
  EXPECT_EQ(resources->mapLoads(), 10) << "each map number loads once";
}

// A damaged preferences file may hold any level: below the first plays the first map.
TEST_F(ResourcesManagerTest, LevelsBelowTheFirstPlayTheFirstMap) {
  // The lowest int matters here because subtracting one from it, as for a normal level, would
  // overflow.
  for (int level : {0, -1, -7, INT32_MIN}) {
    SCOPED_TRACE(level);
    SetLevel(level);
    resources->SetMapLast(nullptr);
    EXPECT_EQ(MapNumber(resources->GetMap()), 0);
  }
}

TEST_F(ResourcesManagerTest, KeptMapReplaysUntilCleared) {
  const Template* first = resources->GetMap();
  SetLevel(2);
  EXPECT_EQ(resources->GetMap(), first) << "a lost level replays the same map";
  resources->SetMapLast(nullptr);
  EXPECT_EQ(MapNumber(resources->GetMap()), 1);
  // With ten maps, 13 wraps to 3. Equal pointers show that both calls share one cached template.
  EXPECT_EQ(resources->_GetMap(13), resources->_GetMap(3)) << "map numbers wrap around";
}

TEST_F(ResourcesManagerTest, WithoutADataManagerTheFirstLevelsMapIsChosen) {
  // The data manager is registered globally, so it is put back once the checks are done.
  VTBehaviour::SetDataManager(nullptr);
  ASSERT_NE(resources->GetMap(), nullptr);
  EXPECT_EQ(MapNumber(resources->GetMap()), 0);
  VTBehaviour::SetDataManager(data);
}

TEST_F(ResourcesManagerTest, MissingMapsAreAssetErrorsNamingTheFile) {
  // Found at creation: every numbered map must exist.
  std::filesystem::remove(dir.path() / "Maps/Map7.json");
  // The fixture's own manager came up while all ten files were there, so a second one is needed to
  // see the check at creation fail.
  GameObject* go = rt.scene().CreateGameObject("More");
  go->SetActive(false);
  go->AddComponent<ResourcesManager>()->numberMaps = 10;
  try {
    go->SetActive(true);
    FAIL() << "expected an AssetError";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find((dir.path() / "Maps/Map7.json").string() + ": missing"),
              std::string::npos)
        << e.what();
  }
  // And when one goes later, or is not a template, its load says so.
  std::filesystem::remove(dir.path() / "Maps/Map0.json");
  // Level 1 wants map 0, which this test has not loaded yet, so the call has to go to the file and
  // cannot be served from the cache.
  EXPECT_THROW(resources->GetMap(), AssetError);
  // This file exists and parses, but its type is not a template, which shows that the load checks
  // more than presence.
  dir.Write("Maps/Map1.json", R"({ "type": "SpaceshipSO" })");
  EXPECT_THROW(resources->_GetMap(1), AssetError);
}

TEST_F(ResourcesManagerTest, SeriesStopsAtTheFirstGapAndFoldersKeyByName) {
  // Number 3 is left out on purpose: the numbered series stops after 0, 1 and 2, while the folder
  // table also picks up Item4.
  for (int i : {0, 1, 2, 4}) dir.Write("Items/Item" + std::to_string(i) + ".json", R"({})");
  // The log switch is static and would stay on for later tests, so it is turned off again at the
  // end.
  AResourcesManager::activeLogs = true;
  LogCapture log;
  EXPECT_EQ(resources->LoadIterator<Template>("Items/Item", 0).size(), 3u);
  EXPECT_EQ(log.Count("[Kestrix - Ressource Loader] [Items/Item] : 3 Template load !"), 1);
  auto table = resources->LoadDictionary<Template>("Items");
  EXPECT_EQ(table.size(), 4u);
  EXPECT_TRUE(table.count("Item4"));
  AResourcesManager::activeLogs = false;
}

TEST_F(ResourcesManagerTest, MissingJsonTextIsLoggedAndEmpty) {
  dir.Write("Config/Numbers.json", "[1, 2, 3]");
  EXPECT_EQ(resources->LoadJson<std::vector<int>>("Config/Numbers"), (std::vector<int>{1, 2, 3}));
  AResourcesManager::activeLogs = true;
  LogCapture log;
  // Unlike a missing map, missing JSON text does not throw: the caller gets an empty value and the
  // log names the path as it was asked for.
  EXPECT_TRUE(resources->LoadJson<std::vector<int>>("Config/None").empty());
  EXPECT_EQ(log.Count("[JSON]: Config/None not found !"), 1);
  AResourcesManager::activeLogs = false;
}

}  // namespace
