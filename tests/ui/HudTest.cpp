// The fight's HUD widgets: the player's health bar (scale fills with a trailing bar), the
// world-space enemy bar (fill amounts, collapse at 0) and the kill counter.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "player/Spaceship.h"
#include "runtime/core/Template.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/HealthBar.h"
#include "ui/KillCounter.h"

namespace {

// The %s takes the component type, so both kinds of bar share one hierarchy. The names Fill and
// Trail tie the two Image children to the component's fields.
const char* const BAR = R"({ "name": "Bar", "components": [
    { "type": "RectTransform" }, { "type": "%s", "iHealthFill": "Fill", "iHealthTmpFill": "Trail" } ],
    "children": [ { "name": "Trail", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
                  { "name": "Fill", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] })";

class HudTest : public ::testing::Test {
 protected:
  // Puts `kind` into BAR and also uses it as the template's name. The component is looked up as
  // HealthBar for either kind, so the tests handle both through the same fields.
  HealthBar* MakeBar(const char* kind) {
    char json[1024];
    std::snprintf(json, sizeof json, BAR, kind);
    return Instantiate(kit.MakeTemplate(json, kind))->GetComponent<HealthBar>();
  }
  CombatScene kit;
};

TEST_F(HudTest, PlayerBarShrinksAtOnceAndTheTrailFollowsASecondLater) {
  Spaceship* ship = kit.MakeShip("Ship", Vec3(0), "Player", 120);
  HealthBar* bar = MakeBar("PlayerHealthBar");
  bar->Set(ship);
  Transform& fill = bar->iHealthFill->transform();
  Transform& trail = bar->iHealthTmpFill->transform();
  EXPECT_FLOAT_EQ(fill.localScale().x, 1);
  ship->Damage(90);  // 30 of 120
  EXPECT_FLOAT_EQ(fill.localScale().x, 0.25f);
  EXPECT_FLOAT_EQ(trail.localScale().x, 1);
  kit.Run(1.0);
  EXPECT_FLOAT_EQ(trail.localScale().x, 1) << "waits a second";
  // Brings the total to 1.27 s, just past the moment the trail should have arrived.
  kit.Run(0.27);
  EXPECT_FLOAT_EQ(trail.localScale().x, 0.25f) << "there by 1.25 s";
}

TEST_F(HudTest, EnemyBarFillsByAmountAndCollapsesAtZero) {
  Spaceship* ship = kit.MakeShip("Ship", Vec3(0), "Enemy", 100);
  HealthBar* bar = MakeBar("HealthBar");
  bar->Set(ship);
  // Leaves 60 of 100, so the fill amount is 0.6 at once, and the trail's is checked only after its
  // delay and glide.
  ship->Damage(40);
  EXPECT_FLOAT_EQ(bar->iHealthFill->fillAmount, 0.6f);
  kit.Run(1.3);
  EXPECT_FLOAT_EQ(bar->iHealthTmpFill->fillAmount, 0.6f);
  // Zero health starts a delayed collapse: at 1.1 s the bar still has its full width, and at 1.7 s
  // its x scale is 0 while y stays 1.
  ship->SetHealth(0);
  kit.Run(1.1);
  EXPECT_FLOAT_EQ(bar->transform().localScale().x, 1) << "the death is seen first";
  kit.Run(0.6);
  EXPECT_NEAR(bar->transform().localScale().x, 0, 1e-5f);
  EXPECT_FLOAT_EQ(bar->transform().localScale().y, 1);
  // Health above zero has to reopen a collapsed bar, here within 0.6 s.
  ship->SetHealth(50);
  kit.Run(0.6);
  EXPECT_NEAR(bar->transform().localScale().x, 1, 1e-5f) << "back to full size";
}

TEST_F(HudTest, KillCounterResetsQuietlyAndPulsesOnKills) {
  const Template& t = kit.MakeTemplate(R"({ "name": "Kills", "components": [
      { "type": "RectTransform" }, { "type": "KillCounter", "tKill": "Label", "iKill": "Icon" } ],
      "children": [ { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
                    { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] })",
                                       "Kills");
  auto* counter = Instantiate(t)->GetComponent<KillCounter>();
  // An update to zero writes the text without starting a tween, so a reset does not look like a
  // kill.
  counter->UpdateCounter(0);
  EXPECT_EQ(counter->tKill->text, "0");
  EXPECT_FALSE(Tweens::IsTweening(counter->tKill.Get()));
  counter->UpdateCounter(5);
  EXPECT_EQ(counter->tKill->text, "5");
  // Tweens are looked up by the object they act on, so the label's text, the icon and the label's
  // transform are three separate checks.
  EXPECT_TRUE(Tweens::IsTweening(counter->tKill.Get()));
  EXPECT_TRUE(Tweens::IsTweening(counter->iKill.Get()));
  EXPECT_TRUE(Tweens::IsTweening(&counter->tKill->transform()));
  kit.Run(0.13);
  EXPECT_GT(counter->tKill->color.r, counter->tKill->color.g) << "red at the flash's peak";
  // At 0.33 s in total both the colour flash and the shake must have ended, leaving no tint or
  // offset behind.
  kit.Run(0.2);
  EXPECT_EQ(counter->tKill->color, Color::White());
  EXPECT_EQ(counter->tKill->transform().localPosition(), Vec3(0)) << "the shake ends at rest";
}

}  // namespace
