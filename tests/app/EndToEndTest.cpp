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
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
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

// The tagline says "Tap to start": a tap on the home screen past its buttons starts the run,
// and the buttons keep their own taps.
TEST(EndToEnd, ATapOnTheEmptyHomeScreenStartsTheRun) {
  RealScene scene;
  EventSystem* events = EventSystem::current();
  ASSERT_TRUE(scene.Tap("Settings"));
  EXPECT_EQ(scene.game().state(), Game::States::Home) << "the settings button is not a start";
  const Vec2 onPanel{Screen::width() * 0.5f, Screen::height() * 0.8f};
  events->PointerDown(0, onPanel);
  events->PointerUp(0, onPanel);
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Home) << "the open panel takes the tap";
  ASSERT_TRUE(scene.Tap("Close"));
  const Vec2 empty{Screen::width() * 0.2f, Screen::height() * 0.8f};  // above the title's left
  ASSERT_EQ(events->Raycast(empty)->gameObject().name, "MenuHome");
  events->PointerDown(0, empty);
  events->PointerUp(0, empty);
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Playing);
  EXPECT_TRUE(VTBehaviour::vtManager()->adsManager->canDisplayInterstitial())
      << "through the same interstitial step as Play (the first request of a launch is refused)";
}

// The settings panel used to let the title and the Play button show through.
TEST(EndToEnd, TheSettingsPanelHidesTheHomeScreenCompletely) {
  RealScene scene;
  Renderer& r = scene.renderer();
  ASSERT_TRUE(scene.Tap("Settings"));
  r.DrawFrame();
  // Where the tagline, the title's letters and the Play button are drawn, only the panel's own
  // colours remain.
  const Rgba8 backing{4, 6, 15, 255}, card{11, 21, 48, 255};
  for (auto [x, y] : {std::pair{200, 393}, {400, 393}, {180, 289}, {150, 882}, {470, 900}}) {
    Rgba8 p = r.PixelAt(x, y);
    EXPECT_TRUE(p == backing || p == card)
        << "at " << x << "," << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
  }
}

// With the panel open, Escape used to quit the game and Enter to press Play beneath the panel.
TEST(EndToEnd, EscapeAndEnterAnswerTheOpenSettingsPanel) {
  RealScene scene;
  SettingManager* settings = VTBehaviour::vtManager()->settingManager.Get();
  Input* input = Input::current();
  auto press = [&](Key key) {
    input->SetKey(key, true);
    scene.Run(1.0 / 60);
    input->SetKey(key, false);
    scene.Run(1.0 / 60);
  };
  ASSERT_TRUE(scene.Tap("Settings"));
  press(Key::Escape);
  EXPECT_FALSE(settings->visible()) << "Escape closes the panel";
  EXPECT_FALSE(scene.runtime().quitRequested()) << "and does not quit";

  ASSERT_TRUE(scene.Tap("Settings"));
  EXPECT_EQ(EventSystem::current()->focusedButton()->gameObject().name, "Close");
  press(Key::Enter);
  EXPECT_FALSE(settings->visible()) << "Enter presses the panel's own button";
  EXPECT_EQ(scene.game().state(), Game::States::Home) << "not Play, hidden under the panel";

  press(Key::Escape);
  EXPECT_TRUE(scene.runtime().quitRequested()) << "on the bare home screen Escape quits";
}

}  // namespace

namespace {

// A key held on the home screen used to be ignored until let go and pressed again.
TEST(EndToEnd, SteeringHeldWhenTheRunStartsCountsAtOnce) {
  RealScene scene;
  Input* input = Input::current();
  input->SetKey(Key::D, true);
  scene.Run(0.5);
  Player* player = VTBehaviour::player();
  EXPECT_EQ(player->spaceship()->GetSpeed(), 0) << "parked while at home";
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(1.5);
  EXPECT_GT(player->spaceship()->GetSpeed(), 0);
  EXPECT_GT(player->transform().forward().x, 0.9f) << "turned towards +x";
  input->SetKey(Key::D, false);
}

// The exhaust used to burn at full rate while the ship sat parked on the home screen.
TEST(EndToEnd, TheExhaustFollowsTheShipsSpeed) {
  RealScene scene;
  Spaceship* ship = VTBehaviour::player()->spaceship();
  ASSERT_EQ(ship->exhausts.size(), 1u);
  ParticleSystem* exhaust = ship->exhausts[0].Get();
  ASSERT_NE(exhaust, nullptr);
  scene.Run(2);
  EXPECT_EQ(exhaust->activeCount(), 0) << "parked: no trail";
  ASSERT_TRUE(scene.Tap("Play"));
  Input* input = Input::current();
  input->SetKey(Key::W, true);
  scene.Run(0.3);
  const int accelerating = exhaust->activeCount();
  EXPECT_GT(accelerating, 0);
  scene.Run(2);
  EXPECT_GT(exhaust->activeCount(), accelerating) << "more at full speed";
  input->SetKey(Key::W, false);
  scene.Run(3);
  EXPECT_EQ(ship->GetSpeed(), 0);
  EXPECT_EQ(exhaust->activeCount(), 0) << "stopped: the trail has faded";
}

// During an exchange the old hull shrinks away for half a second; a hit that empties it then
// used to end the run.
TEST(EndToEnd, TheHullBeingSwappedOutCanNoLongerLoseTheRun) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  Player* player = VTBehaviour::player();
  Ref<Spaceship> old(player->spaceship());
  player->SetSpaceship(player->spaceships[1]);
  scene.Run(0.1);
  ASSERT_TRUE(old) << "still shrinking";
  ASSERT_NE(old.Get(), player->spaceship());
  old->SetHealth(0);
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Playing);
  // The new hull still answers for the run.
  player->spaceship()->SetHealth(0);
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Lose);
}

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
