// Behaviour upgrades bound by their template's name: more shots, piercing shots, dashes and the
// shield, re-applied to a new hull and undone when dropped; the shield itself.
#include <gtest/gtest.h>

#include "UpgradeTestKit.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "upgrades/BehaviourChangerUpgrade.h"
#include "upgrades/DictionnaryFunctionUpgrades.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/Shield.h"

namespace {

using Ints = std::vector<int>;

// The name is split at its dashes and the piece after the first dash is the key.
// "A-Barrier-Old(Clone)" gives A, Barrier and Old, hence "Barrier". A name without a dash, or with
// nothing after it, gives an empty key and not an error.
TEST(BehaviourChangerUpgrade, TheKeyIsTheSecondPieceOfTheNameWithoutClone) {
  struct Case {
    const char* name;
    const char* key;
  };
  for (Case c :
       {Case{"Behaviour-MoreShot(Clone)", "MoreShot"}, Case{"Up-Dash", "Dash"},
        Case{"A-Barrier-Old(Clone)", "Barrier"}, Case{"Pierce(Clone)", ""}, Case{"Trailing-", ""}})
    EXPECT_EQ(BehaviourChangerUpgrade::KeyOf(c.name), c.key) << c.name;
}

// Prefix and key are joined and must match a whole function name: "AddUpgrade" with "More" is too
// short, with "MoreShots" too long, and both give null. An empty prefix or key doesn't act as a
// wildcard.
TEST(DictionnaryFunctionUpgrades, APrefixAndAKeyFindTheFunctionOfTheirWholeNameOnly) {
  using D = DictionnaryFunctionUpgrades;
  struct Case {
    const char* prefix;
    const char* key;
    D::Function fn;
  };
  for (Case c : {Case{"AddUpgrade", "MoreShot", &D::AddUpgradeMoreShot},
                 {"Upgrade", "Barrier", &D::UpgradeBarrier},
                 {"Remove", "Dash", &D::RemoveDash},
                 {"AddUpgrade", "More", nullptr},
                 {"AddUpgrade", "MoreShots", nullptr},
                 {"Add", "MoreShot", nullptr},
                 {"Upgrade", "", nullptr},
                 {"", "Pierce", nullptr}}) {
    EXPECT_EQ(D::Find(c.prefix, c.key), c.fn) << c.prefix << c.key;
    // Both ways of asking must agree, including on the names that find nothing.
    EXPECT_EQ(D::Find(c.prefix, c.key), D::Find(std::string(c.prefix) + c.key));
  }
}

TEST(BehaviourChangerUpgrade, MoreShotAddsAShotPerPurchaseAndItsRemovalLeavesOne) {
  UpgradeWorld w;
  const UpgradeSO* more = w.Behaviour("MoreShot");
  w.StartRun({more});
  EXPECT_EQ(w.Shots(), (Ints{1, 1}));
  // The two numbers are the shots of the hull's two turrets. Each starts with 1 and gains 1 per
  // purchase, so three purchases give 4.
  w.Buy(more, 3);
  EXPECT_EQ(w.Shots(), (Ints{4, 4}));
  w.owned->upgrades()[0]->Remove();
  // Removal shows its effect only once a frame has passed, so the frame comes before the check.
  w.scene.Frame();
  EXPECT_EQ(w.Shots(), (Ints{1, 1}));
}

TEST(BehaviourChangerUpgrade, PierceSwitchesToThePiercingShotAndBack) {
  UpgradeWorld w;
  const UpgradeSO* pierce = w.Behaviour("Pierce");
  w.StartRun({pierce});
  // Kind 0 is the normal shot and kind 1 the piercing one, again with one entry per turret.
  EXPECT_EQ(w.ShotKinds(), (Ints{0, 0}));
  w.Buy(pierce);
  EXPECT_EQ(w.ShotKinds(), (Ints{1, 1}));
  w.Buy(pierce);
  EXPECT_EQ(w.ShotKinds(), (Ints{1, 1})) << "a further purchase changes nothing";
  w.owned->upgrades()[0]->Remove();
  w.scene.Frame();
  EXPECT_EQ(w.ShotKinds(), (Ints{0, 0}));
}

TEST(BehaviourChangerUpgrade, DashTiersGiveChargesAndSurviveAHullExchange) {
  UpgradeWorld w;
  const UpgradeSO* dash = w.Behaviour("Dash");
  w.StartRun({dash});
  Player& player = *w.scene.player;
  EXPECT_EQ(player.maxDash(), 0);
  w.Buy(dash);
  EXPECT_EQ(player.maxDash(), 1);
  w.Buy(dash);
  EXPECT_EQ(player.maxDash(), 2);
  w.ExchangeHull();
  EXPECT_EQ(player.maxDash(), 2);
  // A purchase after the exchange has to count on from the tiers already owned, 2 + 1 = 3, and not
  // start again on the new hull.
  w.Buy(dash);
  EXPECT_EQ(player.maxDash(), 3);
}

TEST(BehaviourChangerUpgrade, ANewHullGetsTheOwnedTiersOfShotsAndShield) {
  UpgradeWorld w;
  const UpgradeSO* more = w.Behaviour("MoreShot");
  const UpgradeSO* barrier = w.Behaviour("Barrier");
  const UpgradeSO* pierce = w.Behaviour("Pierce");
  w.StartRun({more, barrier, pierce});
  w.Buy(more, 2);
  w.Buy(barrier, 2);
  w.Buy(pierce);
  Ref<Spaceship> old(&w.ship());
  w.ExchangeHull();
  // The hull must really be another object, or the checks below would pass without anything being
  // applied again.
  ASSERT_NE(&w.ship(), old.Get());
  EXPECT_EQ(w.Shots(), (Ints{3, 3}));
  EXPECT_EQ(w.ShotKinds(), (Ints{1, 1}));
  // Shield levels count from 0, with -1 for no shield, so two purchases give level 1. The shots
  // are 1 + 2 = 3.
  EXPECT_EQ(w.ship().shield->level(), 1);
  EXPECT_EQ(w.ShieldLook(), 1);
}

TEST(BehaviourChangerUpgrade, TheShieldShowsItsLooksInRisingOrderAndKeepsTheLast) {
  UpgradeWorld w;
  const UpgradeSO* barrier = w.Behaviour("Barrier");
  w.StartRun({barrier});
  EXPECT_EQ(w.ShieldLook(), -1) << "no shield before the first purchase";
  w.Buy(barrier);
  EXPECT_EQ(w.ShieldLook(), 0);
  w.Buy(barrier, 2);
  EXPECT_EQ(w.ShieldLook(), 2);
  // The fourth purchase raises the level to 3, but the looks end at index 2, so the last one stays
  // in place.
  w.Buy(barrier);
  EXPECT_EQ(w.ShieldLook(), 2);
  EXPECT_EQ(w.ship().shield->level(), 3);
  w.owned->upgrades()[0]->Remove();
  w.scene.Frame();
  EXPECT_EQ(w.ShieldLook(), -1);
  EXPECT_EQ(w.ship().shield->level(), -1);
}

TEST(Shield, LeavesTheHullSpinsFollowsItAndGoesWithIt) {
  UpgradeWorld w;
  Shield* shield = w.ship().shield.Get();
  ASSERT_NE(shield, nullptr);
  // The shield hangs under the game object and not under the hull, so following the hull and being
  // destroyed with it don't come from the hierarchy and are tested separately below.
  EXPECT_EQ(shield->transform().parent(), &w.scene.game->transform());
  Quat start = shield->transform().localRotation();
  w.scene.player->transform().SetPosition(Vec3(5, 0, -3));
  w.scene.Run(0.5);
  EXPECT_LT(glm::distance(shield->transform().position(), w.ship().transform().position()), 1e-4f);
  // The dot product of two equal unit quaternions is 1, so a clear distance from 1 means that the
  // rotation has changed.
  EXPECT_GT(std::fabs(glm::dot(start, shield->transform().localRotation()) - 1), 1e-3f) << "spins";
  // The reference turns false once its object is destroyed, which the raw pointer could not show.
  Ref<Shield> ref(shield);
  w.ship().Damage(1000);
  w.scene.Frame();
  EXPECT_FALSE(ref) << "destroyed with its hull";
}

TEST(BehaviourChangerUpgrade, AfterHomeEveryTurretFiresOneNormalShotWithoutDashOrShield) {
  UpgradeWorld w;
  w.scene.player->spaceships = {w.hull};
  const UpgradeSO* more = w.Behaviour("MoreShot");
  const UpgradeSO* pierce = w.Behaviour("Pierce");
  const UpgradeSO* dash = w.Behaviour("Dash");
  const UpgradeSO* barrier = w.Behaviour("Barrier");
  w.StartRun({more, pierce, dash, barrier});
  w.Buy(more, 2);
  w.Buy(pierce);
  w.Buy(dash, 2);
  w.Buy(barrier, 3);
  w.scene.SetState(static_cast<int>(Game::States::Lose));
  w.scene.SetState(static_cast<int>(Game::States::Home));
  // The upgrades are dropped on entering Home, and this frame lets their removal reach the
  // turrets, the dashes and the shield.
  w.scene.Frame();
  EXPECT_TRUE(w.owned->upgrades().empty());
  EXPECT_EQ(w.Shots(), (Ints{1, 1}));
  EXPECT_EQ(w.ShotKinds(), (Ints{0, 0}));
  EXPECT_EQ(w.scene.player->maxDash(), 0);
  EXPECT_EQ(w.ShieldLook(), -1);
}

}  // namespace
