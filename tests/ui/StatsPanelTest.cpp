// The stats panel: the tab slides it in and out with its icon, and the rows show the player
// ship's stats in their formats, computed when the panel unfolds.
#include <gtest/gtest.h>

#include "HudTestKit.h"
#include "combat/Modifier.h"
#include "combat/Turret.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "ui/MenuStats.h"
#include "ui/StatUI.h"

namespace {

// Builds a panel of seven stat rows from JSON in a HUD world and drives it through its tab button,
// reading back the row texts, the panel's x position and the tab's icon. Tests may first put
// modifiers on the player ship's stat map, then press the tab, which unfolds the panel and fills
// the rows. Pressing folds or unfolds at once, while the slide needs the world to run for a while.
// Each row's text starts as "?", so a row that was never computed can't pass for a real value.
std::string Row(const char* stat) {
  return std::string(R"({ "name": ")") + stat + R"(", "components": [
      { "type": "StatUI", "statType": ")" +
         stat + R"(", "tAmount": "Value" } ],
      "children": [ { "name": "Value", "components": [ { "type": "Text", "text": "?" } ] } ] })";
}

const char* const STATS[] = {"Health",      "MoveSpeed", "Damages", "AttackSpeed",
                             "HealthRegen", "Defense",   "Crits"};

class StatsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.CopyAsset("Sprites/ChevronRight.png");
    world.CopyAsset("Sprites/ChevronLeft.png");
    std::string rows, refs;
    // One pass builds both the row objects and the panel's list of references to them, so every
    // "Rows/<stat>" path names a child that exists.
    for (const char* s : STATS) {
      rows += (rows.empty() ? "" : ", ") + Row(s);
      refs += std::string(refs.empty() ? "" : ", ") + "\"Rows/" + s + "\"";
    }
    panel = world.Build<MenuStats>(
        R"({ "name": "Stats", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
            "pivot": [1, 0.5], "sizeDelta": [650, 700] },
          { "type": "MenuStats", "bUnFold": "Tab", "iIcon": "Tab/Icon", "unfoldX": 650,
            "sUnfold": "@Sprites/ChevronRight", "sFold": "@Sprites/ChevronLeft",
            "unfoldCurve": [[0, 0], [1, 1]], "foldCurve": [[0, 0], [1, 1]],
            "stats": [)" +
            refs + R"(] } ],
          "children": [ { "name": "Rows", "children": [ )" +
            rows + R"( ] },
                        { "name": "Tab", "components": [ { "type": "Image" }, { "type": "Button" } ],
                          "children": [ { "name": "Icon", "components": [
                            { "type": "Image", "sprite": "@Sprites/ChevronRight" } ] } ] } ] })",
        [](MenuStats&) {});
  }
  std::string Shown(const char* stat) {
    return panel->transform()
        .Find(std::string("Rows/") + stat + "/Value")
        ->gameObject()
        .GetComponent<Text>()
        ->text;
  }
  float X() { return panel->GetComponent<RectTransform>()->anchoredPosition.x; }
  void Tap() { panel->bUnFold->Press(); }
  // The modifier lives in the fixture and not in a local because the stat map keeps referring to
  // it: changing its value later changes the stat. There is one slot per stat type, so a second
  // call for the same stat would overwrite the first modifier.
  Modifier& AddModifier(StatType type, Modifier::Type kind, double value) {
    Modifier& m = modifiers[static_cast<int>(type)];
    m.type = kind;
    m.value = value;
    (*world.player->spaceship()->statModifiers)[type].Add(m);
    return m;
  }

  HudWorld world;
  MenuStats* panel = nullptr;
  Modifier modifiers[STAT_TYPE_COUNT];
};

TEST_F(StatsPanelTest, TheTabSlidesThePanelInAndOutAndSwapsItsIcon) {
  const Sprite* right = panel->iIcon->sprite;
  ASSERT_NE(right, nullptr);
  EXPECT_FALSE(panel->isUnfold());
  Tap();
  EXPECT_TRUE(panel->isUnfold());
  EXPECT_NE(panel->iIcon->sprite, right) << "the fold arrow while open";
  // Halfway through, the x position should be somewhere near 325 of 650, and the wide bounds only
  // prove that the panel is moving. The extra step below carries the slide past its end, so the
  // final position can be compared exactly.
  world.Run(MenuStats::SLIDE_TIME / 2);
  EXPECT_GT(X(), 100);
  EXPECT_LT(X(), 600);
  world.Run(MenuStats::SLIDE_TIME / 2 + HudWorld::STEP);
  EXPECT_FLOAT_EQ(X(), 650);
  Tap();
  world.Run(MenuStats::SLIDE_TIME + HudWorld::STEP);
  EXPECT_FALSE(panel->isUnfold());
  EXPECT_FLOAT_EQ(X(), 0) << "back in its folded place";
  EXPECT_EQ(panel->iIcon->sprite, right) << "with the unfold icon";
}

TEST_F(StatsPanelTest, RowsShowTheDefaultsOfAShipWithoutUpgrades) {
  // No time runs after the press, so the rows must be filled when the panel starts to unfold, not
  // when the slide ends.
  Tap();
  EXPECT_EQ(Shown("Health"), "100") << "the hull's maximum health";
  EXPECT_EQ(Shown("MoveSpeed"), "14");
  EXPECT_EQ(Shown("Damages"), "12");
  EXPECT_EQ(Shown("AttackSpeed"), "1.00") << "one volley a second";
  EXPECT_EQ(Shown("HealthRegen"), "0/5s");
  EXPECT_EQ(Shown("Defense"), "0%");
  EXPECT_EQ(Shown("Crits"), "0");
}

TEST_F(StatsPanelTest, RowsReadTheModifiersWhenThePanelOpensAndHoldWhileItStaysOpen) {
  // The expected texts follow from the defaults: 14 * 1.5 = 21 for speed, 12 * 1.25 = 15 for
  // damage, an interval of 1 s * 0.4 giving 1 / 0.4 = 2.50 volleys a second, and a defence factor
  // of 0.75 shown as the 25% it takes off.
  AddModifier(StatType::MoveSpeed, Modifier::Type::Per, 0.5);
  AddModifier(StatType::Damages, Modifier::Type::Per, 0.25);
  AddModifier(StatType::AttackSpeed, Modifier::Type::Mul, 0.4);
  AddModifier(StatType::HealthRegen, Modifier::Type::Add, 0.05);
  Modifier& defence = AddModifier(StatType::Defense, Modifier::Type::Mul, 0.75);
  AddModifier(StatType::Crits, Modifier::Type::Add, 0.3);
  // The turret takes the new interval at its next volley.
  world.player->spaceship()->turrets.at(0)->UpdateFireRate();
  Tap();
  EXPECT_EQ(Shown("MoveSpeed"), "21");
  EXPECT_EQ(Shown("Damages"), "15");
  EXPECT_EQ(Shown("AttackSpeed"), "2.50") << "volleys every 0.4 s, the modifier applied once";
  EXPECT_EQ(Shown("HealthRegen"), "5/5s");
  EXPECT_EQ(Shown("Defense"), "25%");
  EXPECT_EQ(Shown("Crits"), "0") << "a row of this kind always shows 0";
  defence.value = 0.5;
  EXPECT_EQ(Shown("Defense"), "25%") << "not recomputed while open";
  // The first press folds the panel and the second unfolds it again, which computes the rows anew:
  // a factor of 0.5 now shows as 50%.
  Tap();
  Tap();
  EXPECT_EQ(Shown("Defense"), "50%");
}

}  // namespace
