// The --autoplay bot on the real scene: it starts a run from the home menu, flies around without
// straying far, and takes the Retry and Next buttons when a run ends.
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "game/Game.h"
#include "player/AutoPilot.h"
#include "player/Player.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/core/Transform.h"

namespace {

AutoPilot* AddPilot(RealScene& scene) {
  const Template* t = Assets::TryLoadTemplate("Prefabs/AutoPilot");
  EXPECT_NE(t, nullptr);
  GameObject* go = t ? t->Instantiate(scene.runtime().scene()) : nullptr;
  return go ? go->GetComponent<AutoPilot>() : nullptr;
}

float DistanceFromOrigin() {
  Vec3 p = VTBehaviour::player()->transform().position();
  return std::hypot(p.x, p.z);
}

TEST(AutoPilot, PlaysFromHomeAndWandersOnALeash) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  Game& game = scene.game();
  scene.Run(pilot->menuDelay * 0.5);
  EXPECT_EQ(game.state(), Game::States::Home) << "the menu is shown a moment first";
  scene.Run(pilot->menuDelay);
  ASSERT_EQ(game.state(), Game::States::Playing);

  float farthest = 0;
  int headings = 0;
  Vec2 lastHeading{0};
  for (int second = 0; second < 90; ++second) {
    scene.Run(1);
    farthest = std::max(farthest, DistanceFromOrigin());
    Vec2 h = pilot->steering();
    if (h != Vec2(0) && h != lastHeading) ++headings, lastHeading = h;
  }
  EXPECT_GT(farthest, 20) << "it flies";
  EXPECT_GT(headings, 5) << "and keeps changing course";
  EXPECT_LT(farthest, pilot->brain.leash * 1.6f) << "but turns back past its leash";
}

TEST(AutoPilot, RetriesALostRunAndGoesOnAfterAWin) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  Game& game = scene.game();
  scene.Run(pilot->menuDelay + 0.5);
  ASSERT_EQ(game.state(), Game::States::Playing);
  game.Lose();
  scene.Run(0.1);
  EXPECT_EQ(game.state(), Game::States::Lose);
  EXPECT_EQ(pilot->steering(), Vec2(0)) << "the finger is lifted off the ended run";
  scene.Run(2 * pilot->menuDelay + 1);
  EXPECT_EQ(game.state(), Game::States::Playing) << "Retry, then Play again";

  game.Win();
  scene.Run(0.1);
  EXPECT_EQ(game.state(), Game::States::Win);
  scene.Run(2 * pilot->menuDelay + 1);
  EXPECT_EQ(game.state(), Game::States::Playing) << "Next, then Play again";
}

}  // namespace
