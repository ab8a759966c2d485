// Effect upgrades: each tier applies its own entry of effects to the hull, the hull being the
// source; the hull exchange carries them over.
#include <gtest/gtest.h>

#include "UpgradeTestKit.h"
#include "combat/Effect.h"
#include "combat/EventSO.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"

namespace {

// Writes small effect assets and an upgrade whose two entries refer to them, buys tiers of it and
// reads the effect levels from the hull. The assets are written before the run starts with that
// upgrade as its whole catalogue. Purchases go through the upgrade to the hull's effects, which
// are looked up by effect name, and a frame is run where one level replaces another.
class EffectUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tier t applies "Glow" at level t and, at tier 1 only, "Spark".
    for (int level = 1; level <= 2; ++level)
      w.scene.WriteAsset("Effects/Glow" + std::to_string(level),
                         R"({ "name": "Glow", "components": [ { "type": "Effect", "Name": "Glow",
                              "level": )" +
                             std::to_string(level) + " } ] }");
    w.scene.WriteAsset("Effects/Spark", R"({ "name": "Spark", "components": [
        { "type": "Effect", "Name": "Spark", "level": 1 } ] })");
    w.scene.WriteAsset("Prefabs/Up/Glow", R"({ "name": "Glow", "components": [
        { "type": "EffectUpgrade", "effectsUpgrades": [
          { "effects": ["@Effects/Glow1", "@Effects/Spark"] }, { "effects": ["@Effects/Glow2"] } ] } ] })");
    // The upgrade has a highest tier of 2, matching its two entries. A third purchase therefore
    // goes past both.
    glow = w.WriteUpgrade("Glow", "Glow", "Health", 0, 2, "Prefabs/Up/Glow");
    w.StartRun({glow});
  }
  // A missing effect and an entry whose reference is empty both give 0, which can't be confused
  // with the real levels, as these start at 1.
  int Level(const std::string& name) {
    auto it = w.ship().effects.find(name);
    return it != w.ship().effects.end() && it->second ? it->second->level : 0;
  }

  UpgradeWorld w;
  const UpgradeSO* glow = nullptr;
};

TEST_F(EffectUpgradeTest, EachTierAppliesItsOwnEntryWithTheHullAsTheSource) {
  w.Buy(glow);
  EXPECT_EQ(Level("Glow"), 1);
  EXPECT_EQ(Level("Spark"), 1);
  EXPECT_EQ(w.ship().effects["Glow"]->from.Get(), &w.ship());
  w.Buy(glow);
  w.scene.Frame();
  EXPECT_EQ(Level("Glow"), 2) << "entry 1 replaced the lower level";
  EXPECT_EQ(Level("Spark"), 1) << "nothing removed";
}

TEST_F(EffectUpgradeTest, ATierPastTheLastEntryAppliesTheLastOneAgain) {
  // Tier 3 has no entry of its own, so the second entry is applied again and Glow stays at level
  // 2.
  w.Buy(glow, 3);
  w.scene.Frame();
  EXPECT_EQ(Level("Glow"), 2);
}

TEST_F(EffectUpgradeTest, TheHullExchangeCarriesTheEffectsOver) {
  w.Buy(glow, 2);
  w.scene.Frame();
  w.ExchangeHull();
  // Spark comes from the first entry alone, so finding it on the new hull shows that more than the
  // latest tier's effects came across.
  EXPECT_EQ(Level("Glow"), 2);
  EXPECT_EQ(Level("Spark"), 1);
}

}  // namespace
