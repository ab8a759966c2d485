// Map goals in the real scene: a map whose waves (and kills) are done wins the run, Next raises
// the stored level and builds the next map with its own sky and goal; a map without a goal, or
// one drawn at random past the numbered maps, plays on.
#include <gtest/gtest.h>

#include <vector>

#include "GameFixture.h"
#include "enemies/MapGoal.h"
#include "enemies/WavesManager.h"
#include "game/DataManager.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/MapSky.h"
#include "game/MenuEnd.h"
#include "game/ResourcesManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Text.h"
#include "ui/GoalUI.h"

namespace {

// Runs `seconds` in half-second steps, the hull kept whole, so that no fight ends the run.
void RunAlive(RealScene& scene, double seconds) {
  // Half a second is exact in binary, so the count of steps is exact: 29.5 gives 59 steps and 1.5
  // gives 3. A length that is no multiple of 0.5 is rounded up to the next step.
  for (double t = 0; t < seconds; t += 0.5) {
    // Player and ship are looked up afresh at each step, because the ship can be exchanged during
    // a run. Healing comes before the step, so damage never adds up over more than one half
    // second.
    if (Player* p = VTBehaviour::player())
      if (Spaceship* ship = p->spaceship()) ship->SetHealth(ship->maxHealth);
    scene.Run(0.5);
  }
}

// Null means either no map or a map without a goal. Call it again after a map change or a Destroy:
// an earlier pointer belongs to the old component.
MapGoal* LiveGoal(Game& game) {
  return game.map() ? game.map()->GetComponent<MapGoal>() : nullptr;
}

TEST(MapGoal, AOneWaveGoalWinsThenNextRaisesTheLevelAndBuildsTheNextMap) {
  RealScene scene(3);
  Game& game = scene.game();
  MapGoal* goal = LiveGoal(game);
  ASSERT_NE(goal, nullptr) << "the first map has a goal";
  EXPECT_TRUE(goal->active());
  // Changes the live copy only; the template keeps its authored numbers, which are compared
  // further down. With kills at 0 the single wave alone decides the win.
  goal->waves = 1;
  goal->kills = 0;
  std::vector<Game::States> seen;
  game.onStateChange().Add([&](Game::States s) { seen.push_back(s); });
  ASSERT_TRUE(scene.Play("{\"t\":0.2,\"click\":\"Play\"}\n{\"rt\":36,\"click\":\"Next\"}\n"));

  // The two calls bracket the win: still Playing after 29.5 seconds, Win by 31.
  RunAlive(scene, 29.5);
  ASSERT_EQ(game.state(), Game::States::Playing) << "the one wave is not over yet";
  RunAlive(scene, 1.5);
  ASSERT_EQ(game.state(), Game::States::Win);
  // The level is already 2 while the state is still Win, before Next has been pressed.
  EXPECT_EQ(VTBehaviour::dataManager()->GetLevel(), 2) << "the win stores the next level";
  EXPECT_TRUE(game.menuWin->gameObject().activeSelf());

  // Next, then the interstitial: the advertisement may show for a few seconds first.
  for (int i = 0; i < 40 && game.state() != Game::States::Home; ++i) RunAlive(scene, 0.5);
  ASSERT_EQ(game.state(), Game::States::Home)
      << "Next, then the interstitial step; " << Input::current()->scriptError();
  // The listener was added while the game was already at Home, so the one Home in the list is the
  // return. An extra or repeated change would fail the comparison.
  EXPECT_EQ(
      (std::vector<Game::States>{Game::States::Playing, Game::States::Win, Game::States::Home}),
      seen);
  ASSERT_NE(game.map(), nullptr);
  EXPECT_EQ(game.map()->gameObject().name, "Map1(Clone)");
  // Levels count from 1 and maps from 0, so level 2 gives Map1.
  EXPECT_EQ(VTBehaviour::resourcesManager()->mapLastNumber(), 1);
  const Template* next = Assets::TryLoadTemplate("Maps/Map1");
  ASSERT_NE(next, nullptr);
  const MapGoal* authored = next->root().GetComponent<MapGoal>();
  ASSERT_NE(authored, nullptr);
  ASSERT_NE(LiveGoal(game), nullptr);
  EXPECT_EQ(LiveGoal(game)->waves, authored->waves) << "the second map's own goal";
  // Read from the Map0 template, since the live goal's waves were overwritten with 1.
  EXPECT_GT(authored->waves,
            Assets::TryLoadTemplate("Maps/Map0")->root().GetComponent<MapGoal>()->waves)
      << "goals rise from map to map";
  EXPECT_EQ(Camera::main()->backgroundColor, next->root().GetComponent<MapSky>()->background);
}

TEST(MapGoal, AKillTargetMustBeReachedAsWellAsTheWaves) {
  RealScene scene(4);
  Game& game = scene.game();
  MapGoal* goal = LiveGoal(game);
  ASSERT_NE(goal, nullptr);
  goal->waves = 1;
  goal->kills = 1000;
  ASSERT_TRUE(scene.Play("{\"t\":0.2,\"click\":\"Play\"}\n"));
  RunAlive(scene, 40);
  ASSERT_EQ(game.state(), Game::States::Playing) << "the wave is done, the kills are not";
  // Wave 2 is passed in but shown as 1, as the wave number is capped at the target.
  EXPECT_EQ(GoalUI::GoalText(goal, 2, game.killCount()),
            "WAVE 1 / 1  \u00b7  KILLS " + std::to_string(game.killCount()) + " / 1000");
  // The HUD rewrites the line at every kill: into the text's own storage, numbers capped.
  std::string line;
  // The finished line takes 33 bytes, the dot counting as two, so 64 leaves room and an unchanged
  // data pointer proves that nothing was reallocated.
  line.reserve(64);
  const char* room = line.data();
  GoalUI::WriteGoalText(line, goal, 2, 123456);
  EXPECT_EQ(line, "WAVE 1 / 1  \u00b7  KILLS 1000 / 1000");
  EXPECT_EQ(line.data(), room);
  // Exactly the target, so reaching it is enough; it need not be passed.
  game.SetKillCount(1000);
  scene.Run(2.0 / 60);
  EXPECT_EQ(game.state(), Game::States::Win);
}

TEST(MapGoal, AMapWithoutAGoalPlaysOnPastItsWaves) {
  RealScene scene(5);
  Game& game = scene.game();
  ASSERT_NE(LiveGoal(game), nullptr);
  Destroy(LiveGoal(game));
  scene.Run(1.0 / 60);
  ASSERT_EQ(LiveGoal(game), nullptr);
  ASSERT_TRUE(scene.Play("{\"t\":0.2,\"click\":\"Play\"}\n"));
  RunAlive(scene, 100);
  EXPECT_EQ(game.state(), Game::States::Playing);
  EXPECT_GE(WavesManager::Instance()->currentWave, 4);
  EXPECT_EQ(GoalUI::GoalText(nullptr, 4, 0), "WAVE 4");
}

TEST(MapGoal, TheHudLineFollowsAGoalTakenOffTheMapAndOneAddedBack) {
  RealScene scene(7);
  Game& game = scene.game();
  ASSERT_TRUE(scene.Play("{\"t\":0.2,\"click\":\"Play\"}\n"));
  RunAlive(scene, 1);
  auto* hud = scene.runtime().scene().FindObjectOfType<GoalUI>();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->tGoal.Get(), nullptr);
  MapGoal* goal = LiveGoal(game);
  ASSERT_NE(goal, nullptr);
  const int wave = WavesManager::Instance()->currentWave;
  EXPECT_EQ(hud->tGoal->text, GoalUI::GoalText(goal, wave, game.killCount()));
  Destroy(goal);
  scene.Run(2.0 / 60);
  ASSERT_EQ(LiveGoal(game), nullptr);
  // The wave is read again, as it may have moved on during the frames just run.
  EXPECT_EQ(hud->tGoal->text, "WAVE " + std::to_string(WavesManager::Instance()->currentWave));
  MapGoal* added = game.map()->gameObject().AddComponent<MapGoal>();
  added->waves = 50;
  scene.Run(2.0 / 60);
  EXPECT_EQ(hud->tGoal->text, GoalUI::GoalText(added, WavesManager::Instance()->currentWave, 0));
  // Checks the text itself, because the line above compares it with the output of the same
  // formatter.
  EXPECT_NE(hud->tGoal->text.find("/ 50"), std::string::npos);
}

TEST(MapGoal, MapsDrawnAtRandomPastTheNumberedOnesAreEndless) {
  RealScene scene(6);
  Game& game = scene.game();
  DataManager* data = VTBehaviour::dataManager();
  ResourcesManager* resources = VTBehaviour::resourcesManager();
  // The first level past the numbered maps: with 5 maps, level 5 is Map4 and level 6 has none. It
  // must be stored before Reset, which chooses the map.
  data->SetInt(DataManager::LEVEL, resources->numberMaps + 1);
  resources->SetMapLast(nullptr);
  game.Reset();
  scene.Run(1.0 / 60);
  EXPECT_TRUE(resources->mapLastRandom());
  MapGoal* goal = LiveGoal(game);
  ASSERT_NE(goal, nullptr) << "the numbered maps all carry goals";
  EXPECT_FALSE(goal->active());
  // A target that 40 seconds would otherwise meet, so staying in Playing shows that an inactive
  // goal is ignored.
  goal->waves = 1;
  ASSERT_TRUE(scene.Play("{\"t\":0.2,\"click\":\"Play\"}\n"));
  RunAlive(scene, 40);
  EXPECT_EQ(game.state(), Game::States::Playing);
  EXPECT_EQ(GoalUI::GoalText(goal, 2, 0), "WAVE 2");
}

}  // namespace
