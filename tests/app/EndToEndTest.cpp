// The real scene, played through pointer notifications as a player would.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/MenuGame.h"
#include "player/Joystick.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/input/Input.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "services/VTManager.h"

namespace {

TEST(EndToEnd, PlayThenLoseThenRetryReturnsHomeWithAFreshMap) {
  RealScene scene;
  Game& game = scene.game();
  ASSERT_EQ(game.state(), Game::States::Home);
  Map* firstMap = game.map();
  ASSERT_NE(firstMap, nullptr);

  ASSERT_TRUE(scene.Tap("Play"));
  EXPECT_EQ(game.state(), Game::States::Playing);
  EXPECT_TRUE(VTBehaviour::vtManager()->adsManager->canDisplayInterstitial())
      << "the button goes through the interstitial step (the first request of a launch is refused)";
  EXPECT_FALSE(EventSystem::current()->FindButton("Play")) << "the home menu is hidden";

  game.SetKillCount(4);
  game.Lose();
  scene.Run(0.1);
  EXPECT_EQ(game.state(), Game::States::Lose);
  ASSERT_TRUE(scene.Tap("Retry"));
  EXPECT_EQ(game.state(), Game::States::Home);
  EXPECT_EQ(game.killCount(), 0);
  ASSERT_NE(game.map(), nullptr);
  EXPECT_NE(game.map(), firstMap) << "a fresh copy of the map";
  scene.Run(0.1);
  int maps = 0;
  for (Transform* child : game.transform().children())
    if (child->gameObject().GetComponent<Map>()) ++maps;
  EXPECT_EQ(maps, 1) << "the old map is gone";
}

TEST(EndToEnd, DraggingInPlayShowsTheJoystickAndSteers) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  Joystick* stick = scene.game().menuGame->joystick.Get();
  ASSERT_NE(stick, nullptr);
  Vec2 last{0};
  int events = 0;
  stick->onJoystickUpdated().Add([&](Vec2 d, InputArea::State) {
    last = d;
    ++events;
  });
  EventSystem* input = EventSystem::current();
  input->PointerDown(0, {300, 300});
  input->PointerMove(0, {300, 500});
  scene.Run(1.0 / 60);
  EXPECT_EQ(events, 2);
  EXPECT_NEAR(last.y, 1, 1e-5);
  EXPECT_TRUE(stick->iJoystickHandle->gameObject().activeSelf());
  input->PointerUp(0, {300, 500});
  scene.Run(1.0 / 60);
  EXPECT_FALSE(stick->iJoystickHandle->gameObject().activeSelf());
}

}  // namespace

namespace {

// The home screen's tagline starts with Chinese characters: they must come out as ink (the CJK
// fallback font), not as nothing.
TEST(EndToEnd, HomeScreenDrawsTheChineseTagline) {
  RealScene scene;
  Renderer& r = scene.renderer();
  r.DrawFrame();
  int ink = 0;
  for (int y = 365; y < 420; ++y)
    for (int x = 140; x < 280; ++x) {
      Rgba8 p = r.PixelAt(x, y);
      if (p.r > 110 && p.g > 130 && p.b > 180) ++ink;  // the tagline's light lavender
    }
  EXPECT_GT(ink, 150);
}

}  // namespace

namespace {

TEST(EndToEnd, SettingsOpensItsPanelAndCloseHidesIt) {
  RealScene scene;
  SettingManager* settings = VTBehaviour::vtManager()->settingManager.Get();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->visible());
  ASSERT_TRUE(scene.Tap("Settings"));
  EXPECT_TRUE(settings->visible());
  EXPECT_EQ(scene.game().state(), Game::States::Home) << "the state does not change";
  ASSERT_TRUE(scene.Tap("Close"));
  EXPECT_FALSE(settings->visible());
}

}  // namespace

namespace {

// The keys feed the same joystick events as a finger: the ship turns right, speeds up, keeps its
// heading when the key is let go, and slows down.
TEST(EndToEnd, KeyboardSteersTheShipLikeTheJoystick) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  Player* player = VTBehaviour::player();
  ASSERT_NE(player, nullptr);
  Input* input = Input::current();
  ASSERT_NE(input, nullptr);
  input->SetKey(Key::D, true);
  scene.Run(1.5);
  Spaceship* ship = player->spaceship();
  ASSERT_NE(ship, nullptr);
  Vec3 forward = player->transform().forward();
  float flying = ship->GetSpeed();
  EXPECT_GT(forward.x, 0.9f) << "turned towards +x";
  EXPECT_GT(flying, 0);
  EXPECT_GT(player->transform().position().x, 0.5f);

  input->SetKey(Key::D, false);
  scene.Run(0.3);
  Vec3 heading = player->transform().forward();
  EXPECT_NEAR(glm::dot(heading, forward), 1, 1e-3) << "keeps flying straight";
  scene.Run(1);
  EXPECT_LT(ship->GetSpeed(), flying) << "and slows down";
}

}  // namespace
