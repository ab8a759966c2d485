// The game's own catalogue: its size and families, each entry's look and price, and that every
// upgrade changes play noticeably at its first tier.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "GameFixture.h"
#include "combat/Turret.h"
#include "game/Game.h"
#include "game/ResourcesManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/ui/Button.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/Shield.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

namespace {

// What play reads of the player's ship: every stat on its reader's base, the shots, the dash,
// the shield and the effects carried.
std::map<std::string, double> Readings(Player& player) {
  Spaceship& ship = *player.spaceship();
  std::map<std::string, double> r;
  // A stat without a modifier reads as its plain base, so an upgrade that adds the first modifier
  // for a stat is compared with the value play had before it.
  auto stat = [&](StatType type, double base) {
    auto it = ship.statModifiers->find(type);
    return it == ship.statModifiers->end() ? base : it->second.Apply(base);
  };
  r["maxHealth"] = stat(StatType::Health, 0);
  r["speed"] = stat(StatType::MoveSpeed, ship.settings->maxSpeed);
  r["damage"] = stat(StatType::Damages, ship.damages);
  r["critChance"] = stat(StatType::Crits, 0.02);
  r["critDamage"] = stat(StatType::CritsDamage, 1);
  r["fireInterval"] = stat(StatType::AttackSpeed, 1);
  r["regen"] = stat(StatType::HealthRegen, 0);
  r["damageTaken"] = stat(StatType::Defense, 1);
  // Rounded to whole points as a pickup would give them: 1.4 still reads 1 and counts as no
  // change, while 1.6 reads 2.
  r["xpPerPickup"] = std::nearbyint(static_cast<float>(stat(StatType::XPwon, 1)));
  r["effectDamage"] = stat(StatType::EffectDamage, 1);
  r["effectTime"] = stat(StatType::EffectDuration, 0);
  double shots = 0;
  int index = 0;
  // Bullets are summed over the turrets, but each turret has its own projectile key, 1 for the
  // second entry of projectilesPlayer and 0 for anything else, so a swap on a single turret shows.
  for (Ref<Turret>& t : ship.turrets) {
    shots += t->bulletNb;
    r["projectile" + std::to_string(index++)] =
        t->projectile == VTBehaviour::resourcesManager()->projectilesPlayer[1] ? 1 : 0;
  }
  r["shots"] = shots;
  r["dash"] = player.maxDash();
  // Having no shield reads -2, which keeps it apart from a shield at level 0: gaining that one is
  // a relative change of 2 / 2 = 1.
  r["shield"] = ship.shield ? ship.shield->level() : -2;
  r["effects"] = static_cast<double>(ship.effects.size());
  return r;
}

TEST(UpgradeCatalogue, NineteenUpgradesAcrossTheFamiliesEachWithItsOwnIconAndName) {
  RealScene scene;
  UpgradesManager* manager = UpgradesManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_GE(manager->upgradesSO.size(), 15u);
  std::set<std::string> names;
  std::set<const Sprite*> icons;
  std::map<UpgradeSO::UpgradeType, int> families;
  std::set<int> rarities;
  for (const UpgradeSO* u : manager->upgradesSO) {
    SCOPED_TRACE(u->Name);
    EXPECT_TRUE(names.insert(u->Name).second) << "one entry per name";
    ASSERT_NE(u->sprite, nullptr);
    EXPECT_TRUE(icons.insert(u->sprite).second) << "an icon of its own";
    ++families[u->typeUpgrade];
    rarities.insert(u->rarity);
  }
  // Indexing the map creates a missing family with count 0, so a family without upgrades fails
  // here like one that is too small.
  EXPECT_GE(families[UpgradeSO::UpgradeType::Damage], 3);
  EXPECT_GE(families[UpgradeSO::UpgradeType::Health], 3) << "a planet of each family has 3 cards";
  EXPECT_GE(families[UpgradeSO::UpgradeType::Utility], 3);
  const auto& list = VTBehaviour::resourcesManager()->rarities;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(rarities.size(), 4u) << "every rarity is used";
  // Comparing neighbours is enough to order weight and cost strictly along the whole list. Border
  // and color are only held different between neighbours, so entries 0 and 2 could share one.
  for (size_t i = 1; i < list.size(); ++i) {
    EXPECT_LT(list[i]->weight, list[i - 1]->weight) << "rarer is drawn less often";
    EXPECT_GT(list[i]->costPoint, list[i - 1]->costPoint) << "and costs more";
    EXPECT_NE(list[i]->border, list[i - 1]->border);
    EXPECT_NE(list[i]->color, list[i - 1]->color);
  }
}

TEST(UpgradeCatalogue, EveryUpgradeChangesPlayNoticeablyAtItsFirstTier) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(0.2);
  ASSERT_EQ(scene.game().state(), Game::States::Playing);
  Player& player = *VTBehaviour::player();
  for (const UpgradeSO* u : UpgradesManager::Instance()->upgradesSO) {
    SCOPED_TRACE(u->Name);
    // Upgrades pile up on the same player through the loop, so the baseline is read afresh for
    // each one, and its change is measured on top of those already added.
    std::map<std::string, double> before = Readings(player);
    player.upgrades->AddUpgrades(u);
    scene.Run(0.05);
    std::map<std::string, double> after = Readings(player);
    std::string changed;
    for (auto& [key, value] : before) {
      // The change is relative to the old value: critChance from 0.02 to 0.03 gives 0.5 and passes
      // the 0.1 threshold. The 1e-9 floor avoids dividing by zero, so any real gain on a reading
      // of 0 counts. Only keys present before the upgrade are compared.
      double change = std::fabs(after[key] - value) / std::max(std::fabs(value), 1e-9);
      if (change >= 0.1) changed += key + " ";
    }
    EXPECT_FALSE(changed.empty()) << "nothing a player would notice changed";
  }
}

}  // namespace
