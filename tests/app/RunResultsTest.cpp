// The results of a run in the real scene: the lose screen shows the run's time, kills, level,
// hull, map and upgrades beside the best values so far; the home screen's Best runs panel lists
// the kept runs; the first run's steering hint goes for good once the player steers.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/DataManager.h"
#include "game/Game.h"
#include "game/MenuBestRuns.h"
#include "game/MenuEnd.h"
#include "game/MenuGame.h"
#include "game/MenuHome.h"
#include "game/RunResultsUI.h"
#include "game/RunTracker.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/ui/Text.h"
#include "ui/FirstRunHint.h"

namespace {

// Plays a run of `seconds` from the home screen, then loses it.
void PlayAndLose(RealScene& scene, double seconds) {
  // The game must already be on the home screen, so a second run needs BackHome first.
  ASSERT_EQ(scene.game().state(), Game::States::Home);
  ASSERT_TRUE(scene.Tap("Play"));
  // Health is refilled before each half-second step so that enemies do not end the run early. Time
  // advances in whole steps: 20 seconds take 40 of them.
  for (double t = 0; t < seconds; t += 0.5) {
    VTBehaviour::player()->spaceship()->SetHealth(VTBehaviour::player()->spaceship()->maxHealth);
    scene.Run(0.5);
  }
  VTBehaviour::player()->spaceship()->SetHealth(0);
  // One frame lets the game notice the empty hull and change to Lose.
  scene.Run(1.0 / 60);
  ASSERT_EQ(scene.game().state(), Game::States::Lose);
}

// Must be called on the lose screen, where Retry is. The way home takes time, so the state is
// polled every half second, for 20 seconds at most.
void BackHome(RealScene& scene) {
  ASSERT_TRUE(scene.Tap("Retry"));
  for (int i = 0; i < 40 && scene.game().state() != Game::States::Home; ++i) scene.Run(0.5);
  ASSERT_EQ(scene.game().state(), Game::States::Home);
}

// Passing true takes in inactive children, which matters because one test asks for the results
// before any run has been lost. The result is dereferenced unchecked, so the lose menu must hold
// this component.
RunResultsUI& Results(Game& game) {
  return *game.menuLose->gameObject().GetComponentInChildren<RunResultsUI>(true);
}

TEST(RunResults, TheLoseScreenShowsTheRunBesideTheBestSoFar) {
  RealScene scene(8);
  Game& game = scene.game();
  PlayAndLose(scene, 20);
  RunResultsUI& results = Results(game);
  // Refers into the tracker's own list, so it is read only before the second run adds its record.
  const RunRecord& run = RunTracker::Instance()->finished().back();
  EXPECT_EQ(results.tTime->text, RunResultsUI::FormatTime(run.seconds));
  EXPECT_EQ(results.tTime->text, "00:20");
  EXPECT_EQ(results.tKills->text, std::to_string(game.killCount()));
  EXPECT_EQ(results.tLevel->text, std::to_string(run.level));
  EXPECT_EQ(results.tHull->text, "Scout");
  EXPECT_EQ(results.tWhere->text, "MAP 1 \u00b7 WAVE 1");
  EXPECT_EQ(results.tUpgrades->text, "No upgrades");
  EXPECT_EQ(results.tBestTime->text, "NEW BEST") << "the first run sets the best time";
  EXPECT_EQ(results.tBestTime->color, results.cRecord);
  EXPECT_TRUE(results.gNewBest->activeSelf());

  BackHome(scene);
  PlayAndLose(scene, 5);
  EXPECT_EQ(results.tTime->text, "00:05");
  // The time line and the badge answer different questions: 5 seconds does not beat 20, so the
  // line shows the old best in its plain colour, while the badge stays on because the run still
  // ranks among those kept.
  EXPECT_EQ(results.tBestTime->text, "BEST 00:20");
  EXPECT_EQ(results.tBestTime->color, results.cBest);
  EXPECT_TRUE(results.gNewBest->activeSelf()) << "second of two: still among the ten kept";
}

TEST(RunResults, TheUpgradesOwnedAreListedInTwoColumnsWithTheirTiers) {
  RunRecord r;
  r.upgrades = {{"Damage Up", 2}, {"Dash", 1}, {"Speed Up", 3}};
  RealScene scene(9);
  RunResultsUI& results = Results(scene.game());
  // Four lines in each of two columns give eight places.
  results.upgradeLines = 4;
  // The list of best runs is empty and the rank is -1, meaning the run has no place in it, so the
  // badge must be off.
  results.Show(r, BestRuns(), -1);
  // Entries fill the columns in turn, left then right: the first and third land on the left, the
  // second on the right.
  EXPECT_EQ(results.tUpgrades->PlainText(), "Damage Up  \u26052\nSpeed Up  \u26053");
  EXPECT_EQ(results.tUpgradesRight->PlainText(), "Dash  \u26051");
  EXPECT_FALSE(results.gNewBest->activeSelf());
  r.upgrades.assign(12, {"Regeneration", 1});
  results.Show(r, BestRuns(), -1);
  // Takes the last line of the right column, the eighth place. Twelve upgrades less the seven
  // shown leave 5.
  EXPECT_EQ(results.tUpgradesRight->text.substr(results.tUpgradesRight->text.rfind('\n') + 1),
            "+ 5 more")
      << "eight places: seven upgrades and the count of the rest";
  // The right column still holds text from the previous Show, so this also checks that it gets
  // emptied.
  r.upgrades.clear();
  results.Show(r, BestRuns(), -1);
  EXPECT_EQ(results.tUpgrades->text, "No upgrades");
  EXPECT_EQ(results.tUpgradesRight->text, "");
}

TEST(RunResults, TheBestRunsPanelListsTheKeptRunsLongestFirst) {
  RealScene scene(10);
  Game& game = scene.game();
  ASSERT_TRUE(scene.Tap("BEST RUNS"));
  MenuBestRuns* panel = game.menuHome->menuBestRuns.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->gameObject().activeInHierarchy());
  EXPECT_TRUE(panel->gEmpty->activeSelf()) << "no runs yet";
  ASSERT_TRUE(scene.Tap("CLOSE"));
  EXPECT_FALSE(panel->gameObject().activeInHierarchy());
  EXPECT_EQ(game.state(), Game::States::Home) << "closing the panel starts nothing";

  // The shorter run is played first, so a list in playing order would fail the checks below.
  PlayAndLose(scene, 4);
  BackHome(scene);
  PlayAndLose(scene, 9);
  BackHome(scene);
  ASSERT_TRUE(scene.Tap("BEST RUNS"));
  EXPECT_FALSE(panel->gEmpty->activeSelf());
  const auto& rows = panel->rowList();
  // The panel has a row for every place that can be kept; places without a run are switched off,
  // as row 2 shows.
  ASSERT_EQ(rows.size(), BestRuns::KEPT);
  EXPECT_TRUE(rows[0]->gameObject().activeSelf());
  EXPECT_TRUE(rows[1]->gameObject().activeSelf());
  EXPECT_FALSE(rows[2]->gameObject().activeSelf());
  EXPECT_EQ(rows[0]->tTime->text, "00:09");
  EXPECT_EQ(rows[1]->tTime->text, "00:04");
  EXPECT_EQ(rows[0]->tRank->text, "1");
  // The seed is the one given to RealScene. Only this part is searched for because more text
  // follows it.
  EXPECT_NE(rows[0]->tOrigin->text.find("MAP 1 \u00b7 SEED 10 \u00b7 "), std::string::npos)
      << rows[0]->tOrigin->text;
  EXPECT_NE(rows[0]->tDetail->text.find("Scout"), std::string::npos);

  // Script times are absolute, so the press is set 0.1 s after the current unscaled time, inside
  // the 0.3 s run below.
  ASSERT_TRUE(scene.Play("{\"rt\":" + std::to_string(Time::unscaledTime() + 0.1) +
                         ",\"key\":\"escape\"}\n"));
  scene.Run(0.3);
  EXPECT_FALSE(panel->gameObject().activeInHierarchy()) << "Escape closes the panel";
  EXPECT_FALSE(scene.runtime().quitRequested()) << "and does not leave the game";
}

TEST(FirstRunHint, ShowsUntilThePlayerSteersAndNeverAgain) {
  RealScene scene(11);
  Game& game = scene.game();
  FirstRunHint* hint = game.menuGame->gameObject().GetComponentInChildren<FirstRunHint>(true);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->gameObject().activeSelf()) << "not on the home screen";
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(2);
  EXPECT_TRUE(hint->gameObject().activeInHierarchy()) << "the first run starts with the hint";
  const double now = Time::unscaledTime();
  // A finger goes down, drags 176 units to the right and lifts 0.6 s from now. The 1.2 s run
  // covers all of it and leaves time for the hint to go.
  ASSERT_TRUE(scene.Play("{\"rt\":" + std::to_string(now + 0.1) + ",\"down\":[624,900]}\n" +
                         "{\"rt\":" + std::to_string(now + 0.2) + ",\"drag\":[800,900]}\n" +
                         "{\"rt\":" + std::to_string(now + 0.6) + ",\"up\":[800,900]}\n"));
  scene.Run(1.2);
  EXPECT_FALSE(hint->gameObject().activeSelf()) << "gone once the player has steered";
  EXPECT_TRUE(VTBehaviour::dataManager()->HasSteered());

  // Ends the first run so that a second one can show whether the hint comes back.
  VTBehaviour::player()->spaceship()->SetHealth(0);
  scene.Run(1.0 / 60);
  BackHome(scene);
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(1);
  EXPECT_FALSE(hint->gameObject().activeSelf()) << "never shown again";
}

}  // namespace
