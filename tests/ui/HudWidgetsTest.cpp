// The HUD widgets of progression: the experience bar and its label, the currency counter's
// flashes and run reset, the dash button's charges and cooldown.
#include <gtest/gtest.h>

#include "HudTestKit.h"
#include "game/Game.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "ui/BDash.h"
#include "ui/CurrencyUI.h"
#include "ui/XPBar.h"

namespace {

// The label starts as "?", so a test can tell that the widget itself wrote the first text.
const char* const XP_BAR = R"({ "name": "XPBar",
  "components": [ { "type": "XPBar", "sXp": "Bar", "tLevel": "Label" } ],
  "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "?" } ] },
                { "name": "Bar", "components": [ { "type": "Slider" } ] } ] })";

// Pure green and pure red over a white label let the tests recognise a flash from the red and
// green channels alone.
const char* const COUNTER = R"({ "name": "Points",
  "components": [ { "type": "CurrencyUI", "iCurrency": "Icon", "tCurrency": "Amount",
                    "cAdd": "#00FF00", "cRemove": "#FF0000",
                    "currency": "@Items/Points" } ],
  "children": [ { "name": "Icon", "components": [ { "type": "Image" } ] },
                { "name": "Amount", "components": [ { "type": "Text", "color": "#FFFFFF" } ] } ] })";

const char* const DASH = R"({ "name": "Dash",
  "components": [ { "type": "BDash", "button": "Button", "iCooldown": "Button/Cooldown",
                    "tAmount": "Amount" } ],
  "children": [ { "name": "Button", "components": [ { "type": "Image" }, { "type": "Button" } ],
                  "children": [ { "name": "Cooldown", "components": [ { "type": "Image" } ] } ] },
                { "name": "Amount", "components": [ { "type": "Text" } ] } ] })";

TEST(XPBarTest, StartsAtLevel1AndShowsTheLevelUpTextWithAPunch) {
  HudWorld world;
  // The target is set on the prototype, before the instance exists, so the bar has its tracker
  // from its first frame.
  XPBar* bar = world.Build<XPBar>(XP_BAR, [&](XPBar& b) { b.target = world.tracker; });
  Text* label = bar->tLevel.Get();
  Slider* slider = bar->sXp.Get();
  world.Run(HudWorld::STEP);
  EXPECT_EQ(label->text, "Level 1") << "the first label, before any level change";
  EXPECT_EQ(slider->value(), 0);

  // Level 2 costs 10, so 5 points fill half the bar. The run lasts one step longer than FILL_TIME
  // to let the glide finish.
  world.xp->Add(5);
  world.Run(XPBar::FILL_TIME + HudWorld::STEP);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f) << "glides to the tracker's percent";

  // The second 5 completes the 10 points. Label and slider are checked without running a frame, so
  // both must change inside Add.
  world.xp->Add(5);
  EXPECT_EQ(label->text, "等级 2");
  EXPECT_EQ(slider->value(), 0) << "a level-up empties the bar";
  // The punch is largest halfway through PUNCH_TIME, and the second half brings the scale back to
  // 1.
  world.Run(XPBar::PUNCH_TIME / 2);
  EXPECT_NEAR(label->transform().localScale().x, 1 + XPBar::PUNCH, 0.03) << "punched";
  world.Run(XPBar::PUNCH_TIME / 2 + HudWorld::STEP);
  EXPECT_FLOAT_EQ(label->transform().localScale().x, 1) << "and back";

  // Asking the tracker for the cost keeps the loop valid for level 4, which lies beyond the last
  // entry of the world's curve.
  for (int level = 3; level <= 4; ++level) {
    world.xp->Add(world.tracker->xpToLevel());
    EXPECT_EQ(label->text, XPBar::LevelText(level));
  }
  world.game->SetState(Game::States::Playing);
  EXPECT_EQ(label->text, "等级 1") << "a new run goes back to level 1";
  EXPECT_EQ(label->transform().localScale().x, 1) << "no punch below level 2";
}

TEST(CurrencyUITest, RisesAndFallsFlashAndBumpTheLabelAndARunStartsAtZero) {
  HudWorld world;
  // Set before the widget is built, so the counter has to read the existing amount rather than
  // wait for a change.
  world.points->SetAmount(10);
  CurrencyUI* counter =
      world.Build<CurrencyUI>(COUNTER, [&](CurrencyUI& c) { c.currency = world.points; });
  Text* label = counter->tCurrency.Get();
  EXPECT_EQ(label->text, "10");
  EXPECT_EQ(counter->last(), 10);
  Vec3 rest = label->transform().localPosition();

  world.points->SetAmount(7);
  EXPECT_EQ(label->text, "7");
  // Half of FLASH_TIME is the peak of both the colour and the movement. The position is allowed 5
  // units of slack because frames need not land exactly on the peak.
  world.Run(CurrencyUI::FLASH_TIME / 2);
  EXPECT_NEAR(label->transform().localPosition().y, rest.y - CurrencyUI::BUMP, 5) << "dips";
  EXPECT_GT(label->color.r, 0.9f);
  EXPECT_LT(label->color.g, 0.2f) << "flashes cRemove";
  world.Run(CurrencyUI::FLASH_TIME / 2 + HudWorld::STEP);
  EXPECT_EQ(label->transform().localPosition(), rest);
  EXPECT_EQ(label->color, Color::White());

  // Setting 7 over 7 is no change, so the label must stay at rest.
  world.points->SetAmount(7);
  world.Run(CurrencyUI::FLASH_TIME / 2);
  EXPECT_EQ(label->transform().localPosition(), rest) << "the same amount: nothing";

  world.points->Add(3);
  world.Run(CurrencyUI::FLASH_TIME / 2);
  EXPECT_NEAR(label->transform().localPosition().y, rest.y + CurrencyUI::BUMP, 5) << "bumps";
  EXPECT_LT(label->color.r, 0.2f) << "flashes cAdd";
  world.Run(CurrencyUI::FLASH_TIME);

  // The account stands at 10 here, so starting a run is a fall to 0 and plays the downward
  // animation.
  world.game->SetState(Game::States::Playing);
  EXPECT_EQ(world.points->amount(), 0) << "the account shown is emptied at the start of a run";
  EXPECT_EQ(label->text, "0");
  EXPECT_EQ(counter->last(), 0);
  world.Run(CurrencyUI::FLASH_TIME / 2);
  EXPECT_LT(label->transform().localPosition().y, rest.y) << "with the fall's animation";
}

// Builds the button in a fresh world and then starts a run, all before any dash capacity is
// granted.
class BDashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dash = world.Build<BDash>(DASH, [](BDash&) {});
    world.game->SetState(Game::States::Playing);
  }
  void Click() { dash->button->Press(); }
  HudWorld world;
  BDash* dash = nullptr;
};

// Raising the capacity from 0 to 1 and from 1 to 2 adds one charge each time, without waiting for
// a cooldown. Dropping it to 0 takes the charges away and hides the button again.
TEST_F(BDashTest, HiddenUntilTheShipCanDashAndEachUpgradeGrantsACharge) {
  EXPECT_FALSE(dash->gameObject().activeSelf());
  world.player->SetMaxDash(1);
  EXPECT_TRUE(dash->gameObject().activeSelf());
  EXPECT_EQ(dash->amount(), 1);
  EXPECT_EQ(dash->tAmount->text, "1");
  world.player->SetMaxDash(2);
  EXPECT_EQ(dash->amount(), 2);
  world.player->SetMaxDash(0);
  EXPECT_FALSE(dash->gameObject().activeSelf());
  EXPECT_EQ(dash->amount(), 0);
}

TEST_F(BDashTest, TwoChargesSpentComeBackOneEverySixSeconds) {
  world.player->SetMaxDash(1);
  world.player->SetMaxDash(2);
  Click();
  EXPECT_TRUE(world.player->dashing());
  EXPECT_EQ(dash->amount(), 1);
  Click();
  EXPECT_EQ(dash->amount(), 1) << "no dash while dashing";
  // Long enough for the first dash to end, so the next click is accepted and spends the second
  // charge.
  world.Run(0.4);
  Click();
  EXPECT_EQ(dash->amount(), 0);
  EXPECT_FALSE(dash->button->interactable()) << "nothing left to spend";
  // The cooldown counts from the first click, and the second click does not restart it: 0.4 + 3 =
  // 3.4 s have passed, so 2.6 of 6 s remain and the cover is at about 0.43.
  world.Run(3);
  EXPECT_NEAR(dash->iCooldown->fillAmount, (6 - 3.4f) / 6, 0.01) << "the cover shrinks";
  // One extra step carries the total just past 6 s. Only one charge returns, since charges refill
  // one after another.
  world.Run(2.6 + HudWorld::STEP);
  EXPECT_EQ(dash->amount(), 1) << "the first charge after 6 s";
  EXPECT_TRUE(dash->button->interactable());
  world.Run(6);
  EXPECT_EQ(dash->amount(), 2) << "the second after 12 s";
  world.Run(6);
  EXPECT_EQ(dash->amount(), 2) << "never past the capacity";
}

TEST_F(BDashTest, TheDashKeyPressesTheButtonSoItSpendsACharge) {
  Input* input = Input::current();
  ASSERT_NE(input, nullptr);
  // Holds the key for one frame, then waits 0.4 s so that a dash it started is over before the
  // next press.
  auto press = [&] {
    input->SetKey(Key::Space, true);
    world.Run(HudWorld::STEP);
    input->SetKey(Key::Space, false);
    world.Run(0.4);
  };
  press();
  EXPECT_FALSE(world.player->dashing()) << "no dash without the upgrade";
  world.player->SetMaxDash(1);
  press();
  EXPECT_EQ(dash->amount(), 0) << "the key spent the charge";
  float moved = 0;
  Vec3 before = world.player->transform().position();
  // A third press with no charges must leave the ship almost where it was; the distance covers the
  // whole press and wait.
  press();
  moved = glm::length(world.player->transform().position() - before);
  EXPECT_LT(moved, 1) << "no dash with no charge left";
  // The pad button goes down with no charge left and stays held through the refill. The amount of
  // 1 shows that holding it does not spend the new charge; it takes a release and a fresh press.
  input->SetGamepadButton(GamepadButton::South, true);
  world.Run(6.1);
  EXPECT_EQ(dash->amount(), 1);
  input->SetGamepadButton(GamepadButton::South, false);
  world.Run(HudWorld::STEP);
  input->SetGamepadButton(GamepadButton::South, true);
  world.Run(HudWorld::STEP);
  EXPECT_EQ(dash->amount(), 0) << "the pad's south button too";
}

}  // namespace
