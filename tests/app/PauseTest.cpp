// Pausing a run in the real scene: Escape, the gamepad's Start, a lost window focus and the
// application going to the background open the pause panel and stop game time through the
// time-scale stack; Escape or Resume goes on; Settings opens the kit's panel above it; Quit to
// home ends the run as a loss in the run results.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "enemies/WavesManager.h"
#include "foundation/TimeScaleManager.h"
#include "game/DataManager.h"
#include "game/Game.h"
#include "game/MenuPause.h"
#include "game/RunTracker.h"
#include "player/Player.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "services/SettingManager.h"
#include "services/VTManager.h"
#include "ui/BDash.h"
#include "ui/MenuPlanet.h"

namespace {

// Each test builds a fresh scene from seed 7, starts a run, then pauses it by script, by input
// state or by a direct call, and reads back the game, the panel and the clock. Scripted key times
// ("rt") are absolute on the unscaled clock, which keeps running during a pause. Start leaves that
// clock a little past 2, so the scripts and the lengths of the later Run calls have to be changed
// together. Input only shows its effect after frames have run.
struct PausedScene {
  RealScene scene{7};
  Game& game = scene.game();

  // Starts a run and plays two seconds of it.
  void Start() {
    // A failed ASSERT returns from Start alone; the failure is recorded, but the calling test goes
    // on.
    ASSERT_TRUE(scene.Tap("Play"));
    scene.Run(2);
    ASSERT_EQ(game.state(), Game::States::Playing);
  }
  // Needs the whole parent chain active, so a panel left on under a hidden parent does not count
  // as shown.
  bool PanelShown() const {
    return game.menuPause && game.menuPause->gameObject().activeInHierarchy();
  }
  // Game seconds and wave time that pass over `seconds` of frames.
  double GameTimeOver(double seconds) {
    // Reads the scaled clock, so the result is 0 while paused and about `seconds` at scale 1. Wave
    // time is not measured here; the caller compares it.
    const double before = Time::timeAsDouble();
    scene.Run(seconds);
    return Time::timeAsDouble() - before;
  }
};

TEST(Pause, EscapePausesTheRunAndEscapeAgainResumesIt) {
  PausedScene p;
  p.Start();
  // The first Run ends near 2.3, past the press at 2.2. Measuring for 1.5 s ends near 3.8, still
  // before 4.2, and the later Run(0.5) crosses the second press.
  ASSERT_TRUE(p.scene.Play("{\"rt\":2.2,\"key\":\"escape\"}\n{\"rt\":4.2,\"key\":\"escape\"}\n"));
  p.scene.Run(0.3);
  ASSERT_TRUE(p.game.paused());
  EXPECT_TRUE(p.PanelShown());
  EXPECT_EQ(Time::timeScale(), 0);
  // Read only after the pause has taken hold, so the later comparison can ask for exact equality.
  const float waves = WavesManager::Instance()->elapsed();
  EXPECT_EQ(p.GameTimeOver(1.5), 0) << "game time stands still";
  EXPECT_EQ(WavesManager::Instance()->elapsed(), waves) << "and so do the waves";
  EXPECT_EQ(p.game.state(), Game::States::Playing) << "a pause is not the end of the run";

  p.scene.Run(0.5);
  EXPECT_FALSE(p.game.paused());
  EXPECT_FALSE(p.PanelShown());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_NEAR(p.GameTimeOver(1), 1, 1e-3);
  // A scale of 1 alone would not prove that the pause took its entry back out of the stack.
  EXPECT_TRUE(TimeScaleManager::Instance()->scalers().empty()) << "the request is gone";
}

TEST(Pause, TheDashKeySpendsNoChargeWhilePaused) {
  PausedScene p;
  p.Start();
  VTBehaviour::player()->SetMaxDash(1);
  BDash* dash = p.scene.runtime().scene().FindObjectOfType<BDash>(true);
  ASSERT_NE(dash, nullptr);
  p.scene.Run(7);  // the charge comes in
  ASSERT_EQ(dash->amount(), 1);
  p.game.Pause();
  // The unscaled clock stands near 9 here, 2 from Start and 7 from waiting for the charge, so the
  // press at 9.3 falls inside the next half second.
  ASSERT_TRUE(p.scene.Play("{\"rt\":9.3,\"key\":\"space\"}\n"));
  p.scene.Run(0.5);
  EXPECT_EQ(dash->amount(), 1);
  EXPECT_FALSE(VTBehaviour::player()->dashing());
}

TEST(Pause, ALostFocusOrTheBackgroundPausesAndResumeGoesOn) {
  PausedScene p;
  p.Start();
  p.scene.runtime().SetFocused(false);
  p.scene.runtime().SetFocused(true);  // back before any frame ran: still a pause
  // The checks need frames: the two focus changes above happen between ticks.
  p.scene.Run(2.0 / 60);
  ASSERT_TRUE(p.game.paused());
  ASSERT_TRUE(p.scene.Tap("Resume"));
  EXPECT_FALSE(p.game.paused());
  EXPECT_GT(p.GameTimeOver(0.5), 0.4);

  // This is the application's background state, not the game's own pause, which paused() reports.
  p.scene.runtime().SetPaused(true);
  p.scene.runtime().SetPaused(false);
  p.scene.Run(1.0 / 60);
  EXPECT_TRUE(p.game.paused()) << "coming back from the background finds the run paused";
}

TEST(Pause, TheGamepadStartPausesAndThenPressesResume) {
  PausedScene p;
  p.Start();
  Input* input = Input::current();
  EXPECT_TRUE(input->startIsPause()) << "a run being played: Start is the pause button";
  // One frame down and one frame up make a single complete press; the second press below must
  // start from a released button.
  input->SetGamepadButton(GamepadButton::Start, true);
  p.scene.Run(1.0 / 60);
  input->SetGamepadButton(GamepadButton::Start, false);
  p.scene.Run(1.0 / 60);
  ASSERT_TRUE(p.game.paused());
  EXPECT_FALSE(input->startIsPause()) << "on the panel Start presses the focused button";
  EXPECT_EQ(EventSystem::current()->focusedButton(), p.game.menuPause->bResume.Get());
  input->SetGamepadButton(GamepadButton::Start, true);
  p.scene.Run(1.0 / 60);
  input->SetGamepadButton(GamepadButton::Start, false);
  p.scene.Run(1.0 / 60);
  EXPECT_FALSE(p.game.paused()) << "Start pressed Resume and did not pause again";
}

TEST(Pause, SettingsOpenAboveThePanelAndEscapeClosesThemFirst) {
  PausedScene p;
  p.Start();
  p.game.Pause();
  p.scene.Run(1.0 / 60);
  ASSERT_TRUE(p.scene.Tap("SETTINGS"));
  SettingManager* settings = VTBehaviour::vtManager()->settingManager.Get();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->visible());
  // The presses are split over two runs: the first ends near 2.2 and takes in only the one at 2.1,
  // the second takes in the one at 2.4.
  ASSERT_TRUE(p.scene.Play("{\"rt\":2.1,\"key\":\"escape\"}\n{\"rt\":2.4,\"key\":\"escape\"}\n"));
  p.scene.Run(0.2);
  EXPECT_FALSE(settings->visible());
  EXPECT_TRUE(p.game.paused()) << "the first Escape only closed the settings";
  p.scene.Run(0.3);
  EXPECT_FALSE(p.game.paused());
}

TEST(Pause, QuitToHomeEndsTheRunAsALossInTheResults) {
  PausedScene p;
  p.Start();
  p.game.Pause();
  p.scene.Run(1.0 / 60);
  ASSERT_TRUE(p.scene.Tap("QUIT TO HOME"));
  p.scene.Run(0.5);
  EXPECT_EQ(p.game.state(), Game::States::Home);
  EXPECT_FALSE(p.game.paused());
  EXPECT_EQ(Time::timeScale(), 1);
  const RunTracker* tracker = RunTracker::Instance();
  // Exactly one record: quitting must not also log the run a second time on the way home.
  ASSERT_EQ(tracker->finished().size(), 1u);
  EXPECT_EQ(tracker->finished().back().outcome, RunRecord::Outcome::Quit);
  // The run lasted the two seconds of Start; the half second after quitting is not part of it, and
  // 0.1 covers the few frames around the taps.
  EXPECT_NEAR(tracker->finished().back().seconds, 2, 0.1);
  BestRuns best = VTBehaviour::dataManager()->GetBestRuns();
  ASSERT_EQ(best.runs.size(), 1u) << "a quit run is among the results";
  EXPECT_EQ(best.runs[0].outcome, RunRecord::Outcome::Quit);
}

TEST(Pause, NothingPausesOutsideARunOrOverAFrozenPlanetMenu) {
  PausedScene p;
  p.game.Pause();
  EXPECT_FALSE(p.game.paused()) << "the home screen";
  p.Start();
  MenuPlanet* menu = MenuPlanet::Of(&p.game);
  ASSERT_NE(menu, nullptr);
  menu->Display();  // the planet menu holds the game frozen on its own
  // The same focus loss pauses an ordinary run in the test above, so here it is the open planet
  // menu that makes the difference.
  p.scene.runtime().SetFocused(false);
  p.scene.Run(2.0 / 60);
  EXPECT_FALSE(p.game.paused());
}

}  // namespace
