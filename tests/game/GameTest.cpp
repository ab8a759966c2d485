// The state controller: write order, nested writes, menus, runs reported, maps per level.
#include <gtest/gtest.h>

#include <set>

#include "TempDir.h"
#include "game/DataManager.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/MenuEnd.h"
#include "game/MenuGame.h"
#include "game/MenuHome.h"
#include "game/ResourcesManager.h"
#include "runtime/core/Runtime.h"
#include "services/VTManager.h"

namespace {

// Builds a small running game and checks what a state change does and in which order. SetUp writes
// two map templates, creates the hub, data, resources and menu objects, and wires them to a Game
// that has entered Home after one tick. The tests then drive SetState, Win and Lose and watch the
// state event, the menus, the map and the reported runs. The final test needs none of this and
// samples the random positions directly.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The asset root is shared by the whole process, so the old one is kept for TearDown to put
    // back.
    previous = Assets::Root();
    Assets::SetRoot(dir.path());
    Assets::Clear();
    // The two files match numberMaps below; ResourcesManager expects every numbered map to exist
    // when it comes up.
    dir.Write("Maps/Map0.json", R"({ "components": [ { "type": "Map" } ] })");
    dir.Write("Maps/Map1.json", R"({ "components": [ { "type": "Map" } ] })");
    Scene& s = rt.scene();
    GameObject* hub = s.CreateGameObject("Hub");
    // The hub stays inactive while its children are added, as do the resources and game objects
    // while their fields are set. Activating them earlier would bring them up half configured.
    hub->SetActive(false);
    hub->AddComponent<VTManager>();
    s.CreateGameObject("Ads", &hub->transform())->AddComponent<AdsManager>();
    s.CreateGameObject("Analytics", &hub->transform())->AddComponent<AnalyticsManager>();
    // Stored data is wiped here and again in TearDown, so that a level won in one test does not
    // choose the map of the next.
    s.CreateGameObject("Data")->AddComponent<DataManager>()->DeleteAll(true);
    GameObject* res = s.CreateGameObject("Res");
    res->SetActive(false);
    res->AddComponent<ResourcesManager>()->numberMaps = 2;
    GameObject* g = s.CreateGameObject("Game");
    g->SetActive(false);
    game = g->AddComponent<Game>();
    game->menuHome = s.CreateGameObject("Home")->AddComponent<MenuHome>();
    game->menuGame = s.CreateGameObject("InGame")->AddComponent<MenuGame>();
    game->menuLose = s.CreateGameObject("Lose")->AddComponent<MenuLose>();
    game->menuWin = s.CreateGameObject("Win")->AddComponent<MenuWin>();
    // The order matters: Game draws a map when it enters Home, so the hub and the resources
    // manager have to be up before it.
    hub->SetActive(true);
    res->SetActive(true);
    g->SetActive(true);
    rt.Tick(1.0 / 60);
  }
  void TearDown() override {
    VTBehaviour::dataManager()->DeleteAll(true);
    Assets::Clear();
    Assets::SetRoot(previous);
  }
  bool Shown(UIElement* m) { return m->gameObject().activeSelf(); }

  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
  Game* game = nullptr;
};

TEST_F(GameTest, StartEntersHomeWithAMapAndOnlyTheHomeMenu) {
  EXPECT_EQ(game->state(), Game::States::Home);
  EXPECT_NE(game->map(), nullptr);
  EXPECT_TRUE(Shown(game->menuHome.Get()));
  EXPECT_FALSE(Shown(game->menuGame.Get()));
  EXPECT_FALSE(Shown(game->menuLose.Get()));
}

TEST_F(GameTest, ListenersSeeTheNewStateBeforeMenusChangeAndTheOldMapStill) {
  // Going through Playing to Lose makes the later write of Home a real change and leaves the home
  // menu hidden beforehand.
  game->SetState(Game::States::Playing);
  game->SetState(Game::States::Lose);
  Map* oldMap = game->map();
  // The starting values are the opposite of what is expected, so the checks fail if the listener
  // never runs.
  bool homeMenuShown = true;
  Map* mapSeen = nullptr;
  Game::States seen = Game::States::None;
  game->onStateChange().Add([&](Game::States s) {
    seen = game->state();
    homeMenuShown = Shown(game->menuHome.Get());
    mapSeen = game->map();
    (void)s;
  });
  game->SetState(Game::States::Home);
  EXPECT_EQ(seen, Game::States::Home);
  EXPECT_FALSE(homeMenuShown) << "menus change after the event";
  EXPECT_EQ(mapSeen, oldMap) << "the map is replaced after the event";
  EXPECT_NE(game->map(), oldMap);
}

TEST_F(GameTest, NestedWriteCompletesBeforeTheOuterOneGoesOn) {
  std::vector<std::string> order;
  game->onStateChange().Add([&](Game::States s) {
    order.push_back(std::string("event ") + ToString(s));
    // The nested write calls this same listener with Lose, which does not match Playing, so the
    // nesting ends after one level.
    if (s == Game::States::Playing) game->SetState(Game::States::Lose);
  });
  game->SetState(Game::States::Playing);
  EXPECT_EQ(order, (std::vector<std::string>{"event Playing", "event Lose"}));
  // The outer write's own menu step runs last: the in-game panel ends up shown over the loss.
  EXPECT_EQ(game->state(), Game::States::Lose);
  EXPECT_TRUE(Shown(game->menuGame.Get()));
}

TEST_F(GameTest, WritingTheCurrentStateDoesNothing) {
  int events = 0;
  game->onStateChange().Add([&](Game::States) { ++events; });
  // The map pointer and the kill count serve as markers: entering Home anew would have replaced
  // the map.
  Map* map = game->map();
  game->SetKillCount(3);
  game->SetState(Game::States::Home);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(game->map(), map);
  EXPECT_EQ(game->killCount(), 3);
}

TEST_F(GameTest, LoseAndWinOnlyFromPlayingAndRunsAreReported) {
  // Both calls are made from Home and have to leave the state alone.
  game->Lose();
  game->Win();
  EXPECT_EQ(game->state(), Game::States::Home);
  VTManager* hub = VTBehaviour::vtManager();
  ASSERT_NE(hub, nullptr);
  game->SetState(Game::States::Playing);
  EXPECT_TRUE(hub->HasGameStarted());
  ASSERT_NE(hub->analyticsManager.Get(), nullptr);
  // One run is listed, opened by the change to Playing. The assertion also protects back() below
  // from an empty list.
  ASSERT_EQ(hub->analyticsManager->GetSession().games.size(), 1u);
  EXPECT_EQ(hub->analyticsManager->GetSession().games.back().level, 1);
  game->Lose();
  EXPECT_EQ(game->state(), Game::States::Lose);
  EXPECT_FALSE(hub->HasGameStarted());
}

TEST_F(GameTest, WinAdvancesTheLevelAndTheNextHomeDrawsTheNextMap) {
  // Template pointers identify the maps. With two maps, level 1 plays Map0 and level 2 plays Map1,
  // so a won level must give another pointer.
  const Template* first = VTBehaviour::resourcesManager()->mapLast();
  game->SetState(Game::States::Playing);
  game->Win();
  EXPECT_EQ(VTBehaviour::dataManager()->GetLevel(), 2);
  EXPECT_TRUE(Shown(game->menuWin.Get()));
  // Win has already raised the level, but the new map is drawn only on the way back to Home.
  game->SetState(Game::States::Home);
  EXPECT_NE(VTBehaviour::resourcesManager()->mapLast(), first);
  // After a loss the level and map stay.
  const Template* second = VTBehaviour::resourcesManager()->mapLast();
  game->SetState(Game::States::Playing);
  game->Lose();
  game->SetState(Game::States::Home);
  EXPECT_EQ(VTBehaviour::resourcesManager()->mapLast(), second);
  EXPECT_EQ(VTBehaviour::dataManager()->GetLevel(), 2);
}

TEST(GameTorus, SamplesTheRingAndItsWall) {
  Runtime rt;
  Vec3 offset(3, 1, -2);
  for (int i = 0; i < 500; ++i) {
    // With a wall of 0 the points lie on the ring itself, at distance 10 from the offset in the XZ
    // plane. The small tolerance absorbs float rounding.
    Vec3 p = Game::GetRandomPositionInTorus(offset, 10, 0);
    EXPECT_NEAR(glm::length(Vec2(p.x - offset.x, p.z - offset.z)), 10, 1e-4);
    EXPECT_EQ(p.y, offset.y);
    // With a ring radius of 0 only the wall is left, so a point may lie anywhere up to 4 from the
    // offset in the XZ plane.
    Vec3 q = Game::GetRandomPositionInTorus(offset, 0, 4);
    EXPECT_LE(glm::length(Vec2(q.x - offset.x, q.z - offset.z)), 4 + 1e-4);
  }
}

}  // namespace
