// The --autoplay bot on the real scene: it starts a run from the home menu and fights near home,
// takes Retry and Next when a run ends (or stops after its counted runs), dashes when hit hard,
// lands on a healing planet when low, and buys the best offer it can pay for.
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"
#include "planets/PlanetManager.h"
#include "player/AutoPilot.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Transform.h"
#include "ui/BDash.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/UpgradeSO.h"

namespace {

// These tests put the autopilot prefab into a real scene and let it play, moving game time on with
// scene.Run and then reading the game state, the hull and the bot's own counters. AddPilot returns
// null when the prefab or its component is missing, so each test asserts the pointer first. The
// bot waits menuDelay before it acts on a menu, so waits are written as multiples of that field
// and follow it when it is tuned. Where a test needs a certain situation, it sets health, points
// or the outcome directly instead of waiting for the fight to produce it.
AutoPilot* AddPilot(RealScene& scene) {
  const Template* t = Assets::TryLoadTemplate("Prefabs/AutoPilot");
  EXPECT_NE(t, nullptr);
  GameObject* go = t ? t->Instantiate(scene.runtime().scene()) : nullptr;
  return go ? go->GetComponent<AutoPilot>() : nullptr;
}

// Measured on the ground plane: height (y) is left out.
float DistanceFromOrigin() {
  Vec3 p = VTBehaviour::player()->transform().position();
  return std::hypot(p.x, p.z);
}

// Fetched anew on each call because SetSpaceship exchanges the hull; do not keep the reference
// across an exchange.
Spaceship& Hull() {
  return *VTBehaviour::player()->spaceship();
}

TEST(AutoPilot, PlaysFromHomeFightsAndStaysNearHome) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  Game& game = scene.game();
  scene.Run(pilot->menuDelay * 0.5);
  EXPECT_EQ(game.state(), Game::States::Home) << "the menu is shown a moment first";
  // Together with the half delay above this makes 1.5 delays, enough for the one tap on Play.
  scene.Run(pilot->menuDelay);
  ASSERT_EQ(game.state(), Game::States::Playing);

  float farthest = 0;
  int headings = 0;
  Vec2 lastHeading{0};
  // Samples once a second for at most 90 seconds and stops early if the run ends, so the checks
  // below must hold for a shorter run too.
  for (int second = 0; second < 90 && game.state() == Game::States::Playing; ++second) {
    scene.Run(1);
    farthest = std::max(farthest, DistanceFromOrigin());
    Vec2 h = pilot->steering();
    // A lifted finger (zero) is not counted as a heading. With one sample a second, at most one
    // change is counted per second.
    if (h != Vec2(0) && h != lastHeading) ++headings, lastHeading = h;
  }
  EXPECT_GT(game.killCount(), 5) << "it fights";
  EXPECT_GT(farthest, 20) << "it flies";
  EXPECT_GT(headings, 20) << "and keeps changing course";
  // The factor 1.6 leaves room for overshoot, since the bot needs time to turn after it passes the
  // leash.
  EXPECT_LT(farthest, pilot->brain.leash * 1.6f) << "but turns back past its leash";
}

TEST(AutoPilot, ItsFingerHeldStillGetsAnExchangedHullUnderWay) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  scene.Run(pilot->menuDelay * 1.5);
  ASSERT_EQ(scene.game().state(), Game::States::Playing);
  scene.Run(1);
  ASSERT_EQ(Hull().status(), Spaceship::Status_e::Moving);
  // A new hull starts idle; the finger has not moved, yet the next frame puts it under way.
  Player* player = VTBehaviour::player();
  player->SetSpaceship(player->spaceships[1]);
  ASSERT_EQ(Hull().status(), Spaceship::Status_e::Idle);
  scene.Run(1.0 / 60);
  EXPECT_EQ(Hull().status(), Spaceship::Status_e::Moving);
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
  // One delay for Retry, one for Play, and a second to spare.
  scene.Run(2 * pilot->menuDelay + 1);
  EXPECT_EQ(game.state(), Game::States::Playing) << "Retry, then Play again";
  EXPECT_EQ(pilot->losses(), 1);

  game.Win();
  scene.Run(0.1);
  EXPECT_EQ(game.state(), Game::States::Win);
  // Polls for up to 20 seconds (40 steps of 0.5) instead of fixing how long the way from the win
  // screen back to play takes.
  for (int i = 0; i < 40 && game.state() != Game::States::Playing; ++i) scene.Run(0.5);
  EXPECT_EQ(game.state(), Game::States::Playing) << "Next, then Play again";
}

TEST(AutoPilot, StopsTheProgramAfterItsCountedRuns) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  pilot->runs = 1;
  scene.Run(pilot->menuDelay + 0.5);
  scene.game().Lose();
  // The same wait that brings the bot back to Playing in the retry test, so still being in Lose
  // here shows that Retry was not tapped.
  scene.Run(2 * pilot->menuDelay + 1);
  EXPECT_EQ(scene.game().state(), Game::States::Lose) << "no Retry after the last counted run";
  EXPECT_TRUE(scene.runtime().quitRequested());
}

TEST(AutoPilot, DashesWhenHitHard) {
  RealScene scene;
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  scene.Run(pilot->menuDelay + 0.5);
  VTBehaviour::player()->SetMaxDash(1);
  BDash* dash = scene.runtime().scene().FindObjectOfType<BDash>();
  ASSERT_NE(dash, nullptr);
  // The dash has to charge for its full cooldown first; without a ready dash the bot could not
  // answer the hit.
  scene.Run(BDash::COOLDOWN + 0.5);
  ASSERT_EQ(dash->amount(), 1);
  // Starts from full health and lets two frames pass, so the drops below are the only large
  // changes the bot sees.
  Hull().SetHealth(Hull().maxHealth);
  scene.Run(2.0 / 60);
  // dashHit is a fraction of the full hull. If it were 0.2 on a hull of 100, this graze would take
  // 10 and the hit below 24, on either side of the limit of 20. The frames between keep the two
  // from counting as one blow.
  Hull().SetHealth(Hull().health() - pilot->dashHit * 0.5f * Hull().maxHealth);
  scene.Run(2.0 / 60);
  EXPECT_EQ(dash->amount(), 1) << "a graze is no reason";
  Hull().SetHealth(Hull().health() - pilot->dashHit * 1.2f * Hull().maxHealth);
  scene.Run(2.0 / 60);
  EXPECT_EQ(dash->amount(), 0) << "the dash button was tapped";
  EXPECT_TRUE(VTBehaviour::player()->dashing());
}

TEST(AutoPilot, LandsOnAHealingPlanetWhenLow) {
  RealScene scene(3);
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  scene.Run(pilot->menuDelay + 0.5);
  int heals = 0;
  // A planet repairs a quarter of the hull at once; regeneration heals by small steps.
  const float repair = 0.2f * Hull().maxHealth;
  // Adds 1 only for a heal above the threshold, which sits at 0.2 of the hull, just under a
  // planet's quarter.
  Hull().healTaken.Add([&](float amount) { heals += amount > repair; });
  const float low = pilot->lowHealth * 0.5f * Hull().maxHealth;
  Hull().SetHealth(low);
  // At most 240 steps of 0.5, so 120 seconds of game time, ending at the first large repair.
  for (int i = 0; i < 240 && heals == 0; ++i) {
    // Held low (and alive) until a planet's repair lifts it.
    if (Hull().health() < low) Hull().SetHealth(low);
    scene.Run(0.5);
  }
  EXPECT_GT(heals, 0) << "it flew to a healing planet, landed and tapped Heal";
  EXPECT_GT(scene.runtime().scene().FindObjectOfType<PlanetManager>()->planetsUsed(), 0);
}

TEST(AutoPilot, FliesToAnUpgradePlanetAndBuysWhenItHasThePoints) {
  RealScene scene(3);
  AutoPilot* pilot = AddPilot(scene);
  ASSERT_NE(pilot, nullptr);
  scene.Run(pilot->menuDelay + 0.5);
  Player& player = *VTBehaviour::player();
  CurrencySO* points = player.xpBehaviour->upoint;
  ASSERT_NE(points, nullptr);
  // Above savePoints, the level at which the bot goes shopping, with 20 to spare.
  points->SetAmount(pilot->savePoints + 20);
  for (int i = 0; i < 240 && player.upgrades->upgrades().empty(); ++i) {
    // Refilled at every step so that the bot is neither shot down nor drawn to a healing planet
    // instead.
    Hull().SetHealth(Hull().maxHealth);
    scene.Run(0.5);
  }
  ASSERT_FALSE(player.upgrades->upgrades().empty()) << "it landed, tapped a card and Buy";
  EXPECT_LT(points->amount(), pilot->savePoints + 20) << "and paid for it";
  EXPECT_EQ(scene.game().state(), Game::States::Playing);
}

TEST(AutoPilot, BuysTheOfferThatAddsMostForItsPrice) {
  RealScene scene;
  auto up = [](const char* name) {
    return Assets::TryLoad<UpgradeSO>(std::string("Upgrades/") + name);
  };
  const UpgradeSO* common = up("DamageUp");  // the cheapest
  const UpgradeSO* rare = up("CritDamageUp");
  const UpgradeSO* legendary = up("ExtraShot");  // the dearest
  ASSERT_TRUE(common && rare && legendary);
  const std::vector<const UpgradeSO*> offers{common, rare, legendary};
  auto none = [](const UpgradeSO*) { return 0; };
  // The result is an index into offers, or -1. The budgets probe the price steps: 7 reaches the
  // rare but not the legendary, 4 only the common, and 3 nothing.
  EXPECT_EQ(AutoPilot::BestOffer(offers, 1000, none), 2) << "the rarest it can pay for";
  EXPECT_EQ(AutoPilot::BestOffer(offers, 7, none), 1);
  EXPECT_EQ(AutoPilot::BestOffer(offers, 4, none), 0);
  EXPECT_EQ(AutoPilot::BestOffer(offers, 3, none), -1) << "nothing it can pay for";
  // Two tiers of the rare are already owned, so with the same 7 points that bought it above, the
  // choice falls to the common one.
  auto rareOwned = [&](const UpgradeSO* u) { return u == rare ? 2 : 0; };
  EXPECT_EQ(AutoPilot::BestOffer(offers, 7, rareOwned), 0) << "a new upgrade before a third tier";
}

}  // namespace
