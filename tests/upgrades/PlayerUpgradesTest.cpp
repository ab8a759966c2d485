// Owning upgrades: first purchase and further tiers, the fully-upgraded report, stat upgrades
// with their curves and the Health rule, one upgrade per Name, and dropping everything at Home.
#include <gtest/gtest.h>

#include "UpgradeTestKit.h"
#include "combat/StatModifier.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/StatsUpgrades.h"
#include "upgrades/UpgradesManager.h"

namespace {

// Tests what the player owns after buying upgrades: tiers, stat modifiers, ship health, and the
// manager's pool of what can still be offered. Upgrades and their stat templates are written as
// assets, a run is started with them as the catalogue, and purchases are then read back from the
// owned list, the pool or the ship's stat map. An upgrade that reaches its highest tier is
// reported to the manager, which takes a copy out of the pool, so counting copies by name shows
// the reports. Modifiers leave at the end of a frame, which some checks must wait for.
int Pooled(UpgradeWorld& w, const std::string& name) {
  int n = 0;
  for (const UpgradeSO* u : w.manager->possibleUpgrades()) n += u->Name == name ? 1 : 0;
  return n;
}

TEST(PlayerUpgrades, AnUpgradeOfTierMaxOneIsReportedFullAtItsFirstPurchase) {
  UpgradeWorld w;
  const UpgradeSO* once = w.Plain("Once", 0, 1);
  // The first purchase creates the owned upgrade and reaches the highest tier in one go, so the
  // report must also come on that path and not just when an existing tier is raised.
  w.StartRun({once});
  w.Buy(once);
  EXPECT_EQ(w.owned->GetTierUpgrade(once), 1);
  EXPECT_EQ(Pooled(w, "Once"), 0);
}

TEST(PlayerUpgrades, TierFiveIsReportedOnceAndTierSixReportsNothing) {
  UpgradeWorld w;
  const UpgradeSO* five = w.Plain("Five", 0, 5);
  // Listed twice: each report takes one copy out, so the count shows how many reports came.
  w.StartRun({five, five});
  for (int tier = 1; tier <= 4; ++tier) {
    w.Buy(five);
    EXPECT_EQ(Pooled(w, "Five"), 2) << tier;
  }
  w.Buy(five);
  EXPECT_EQ(w.owned->GetTierUpgrade(five), 5);
  EXPECT_EQ(Pooled(w, "Five"), 1);
  w.Buy(five);
  EXPECT_EQ(w.owned->GetTierUpgrade(five), 6) << "bought past tierMax";
  EXPECT_EQ(Pooled(w, "Five"), 1) << "no second report";
}

TEST(PlayerUpgrades, AStatUpgradeFollowsItsCurveFromTheFirstTierToTheLast) {
  UpgradeWorld w;
  // The curve is read at tier / highest tier. With five tiers the first is read at 0.2 and gives
  // 10, the second at 0.4 gives 20, and the fifth at 1 gives 50. Each value replaces the one
  // before and is not added to it.
  w.WriteStatTemplate("Dmg", "Damages", "Add", "[[0.2, 10], [1, 50]]");
  const UpgradeSO* dmg = w.WriteUpgrade("Dmg", "Dmg", "Damage", 0, 5, "Prefabs/Up/Dmg");
  w.StartRun({dmg});
  StatModifier& damages = (*w.ship().statModifiers)[StatType::Damages];
  w.Buy(dmg);
  EXPECT_DOUBLE_EQ(damages.Apply(0), 10);
  for (double expected : {20.0, 30.0, 40.0, 50.0}) {
    w.Buy(dmg);
    EXPECT_NEAR(damages.Apply(0), expected, 1e-4);
  }
  auto* upgrade = dynamic_cast<StatsUpgrades*>(w.owned->upgrades()[0].Get());
  ASSERT_NE(upgrade, nullptr);
  // The stat map holds the address of the upgrade's own modifier, so a new tier only has to change
  // the value there. The upgrade must therefore take its modifier out before it goes away.
  EXPECT_EQ(damages.modifiers()[0], &upgrade->statsGived[0].modifier) << "added by address";
}

TEST(PlayerUpgrades, AHealthUpgradeRaisesHealthByWhatTheMaximumGained) {
  UpgradeWorld w;
  // The base modifier makes the computed maximum 100, in line with the value set by hand below, so
  // the first purchase gains exactly its own 20.
  Modifier base{0, Modifier::Type::Add, 100};
  (*w.ship().statModifiers)[StatType::Health].Add(base);
  w.ship().maxHealth = 100;
  w.ship().SetHealth(70);
  w.WriteStatTemplate("Hp", "Health", "Add", "[[0.5, 20], [1, 30]]");
  w.WriteStatTemplate("Frail", "Health", "Add", "[[0, -40], [1, -40]]");
  const UpgradeSO* hp = w.WriteUpgrade("Hp", "Hp", "Health", 0, 2, "Prefabs/Up/Hp");
  const UpgradeSO* frail = w.WriteUpgrade("Frail", "Frail", "Health", 0, 2, "Prefabs/Up/Frail");
  w.StartRun({hp, frail});
  w.Buy(hp);
  EXPECT_FLOAT_EQ(w.ship().maxHealth, 120);
  EXPECT_FLOAT_EQ(w.ship().health(), 90) << "70 + 20";
  // The second tier is worth 30 in total, not 30 more: the maximum goes from 120 to 130, and
  // health rises by that difference of 10.
  w.Buy(hp);
  EXPECT_FLOAT_EQ(w.ship().maxHealth, 130);
  EXPECT_FLOAT_EQ(w.ship().health(), 100) << "90 + 10";
  // The maximum falls by 40 from 130 to 90. Health is neither lowered with it nor capped, so it
  // may stay above the maximum.
  w.Buy(frail);
  EXPECT_FLOAT_EQ(w.ship().maxHealth, 90);
  EXPECT_FLOAT_EQ(w.ship().health(), 100) << "a lower maximum leaves health as it was";
}

TEST(PlayerUpgrades, TwoAssetsWithTheSameNameAreOneUpgrade) {
  UpgradeWorld w;
  const UpgradeSO* a = w.WriteUpgrade("A1", "Same", "Damage", 0, 5, "Prefabs/Up/Nothing");
  const UpgradeSO* b = w.WriteUpgrade("A2", "Same", "Damage", 0, 5, "Prefabs/Up/Nothing");
  ASSERT_NE(a, b);
  w.StartRun({a});
  w.Buy(a);
  // Upgrades are matched by Name and not by asset, so buying the second one raises the tier of the
  // first, and the owned upgrade keeps the settings it was created with.
  w.Buy(b);
  ASSERT_EQ(w.owned->upgrades().size(), 1u);
  EXPECT_EQ(w.owned->upgrades()[0]->settings(), a);
  EXPECT_EQ(w.owned->GetTierUpgrade(b), 2);
  EXPECT_EQ(w.owned->GetTierUpgrade(nullptr), 0);
  EXPECT_EQ(w.owned->GetTierUpgrade(w.Plain("Other")), 0);
  w.owned->AddUpgrades(nullptr);
  EXPECT_EQ(w.owned->upgrades().size(), 1u) << "buying nothing does nothing";
}

TEST(PlayerUpgrades, HomeDropsEveryUpgradeAndItsModifiers) {
  UpgradeWorld w;
  w.WriteStatTemplate("Dmg", "Damages", "Add", "[[0, 7], [1, 7]]");
  const UpgradeSO* dmg = w.WriteUpgrade("Dmg", "Dmg", "Damage", 0, 5, "Prefabs/Up/Dmg");
  w.StartRun({dmg, w.Plain("A")});
  w.Buy(dmg);
  w.Buy(w.Plain("A"), 2);
  // Sharing ownership of the map keeps it alive for the checks after Home, whatever happens to the
  // hull.
  std::shared_ptr<StatMap> stats = w.ship().statModifiers;
  EXPECT_NEAR((*stats)[StatType::Damages].Apply(0), 7, 1e-5);
  w.scene.SetState(static_cast<int>(Game::States::Lose));
  w.scene.SetState(static_cast<int>(Game::States::Home));
  EXPECT_TRUE(w.owned->upgrades().empty());
  // The owned list is empty as soon as Home is entered, but the modifier and the upgrade's object
  // are gone only after this frame.
  w.scene.Frame();
  EXPECT_DOUBLE_EQ((*stats)[StatType::Damages].Apply(0), 0) << "removed at the end of the frame";
  EXPECT_EQ(w.scene.scene().Find("Dmg(Clone)"), nullptr);
}

}  // namespace
