// The planet menu, its heal panel, the stand-in upgrade panel and the interact button, built
// from their authored templates around a small planet world.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PlanetWorld.h"
#include "game/Game.h"
#include "game/MenuGame.h"
#include "planets/HealingPlanet.h"
#include "planets/Interactor.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui/BInteract.h"
#include "ui/HealthHealUI.h"
#include "ui/MenuPlanet.h"
#include "ui/UpgradesPlanetUI.h"

namespace {

// Sets up the authored menu and interact button inside a PlanetWorld, with one healing and one
// upgrade planet template ready to spawn. The run is already in the Playing state when a test
// begins.
class PlanetMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests load the game's own prefabs, so the root moves to the source assets, and the
    // cache is cleared to drop anything loaded from another root.
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    Assets::Clear();
    // The shop's account names its pickup, which lives on the game's own layers.
    Layers::Set(Assets::ReadJson("Config/Layers")["layers"].get<std::vector<std::string>>());
    GameObject* hud = w.rt.scene().CreateGameObject("MenuGame");
    // Stays inactive while the menu and the interactor are connected, so activation does not
    // happen on a half-wired HUD.
    hud->SetActive(false);
    MenuGame* menuGame = hud->AddComponent<MenuGame>();
    Instantiate(*Assets::TryLoadTemplate("Prefabs/UI/PlanetMenu"), &hud->transform());
    GameObject* button =
        Instantiate(*Assets::TryLoadTemplate("Prefabs/UI/BInteract"), &hud->transform());
    interact = button->GetComponent<BInteract>();
    interact->interactor = w.interactor;
    // The true argument includes inactive objects, which is needed because the whole HUD is still
    // switched off at this point.
    menu = w.rt.scene().FindObjectOfType<MenuPlanet>(true);
    menuGame->menuPlanet = menu;
    w.game->menuGame = menuGame;
    hud->SetActive(true);
    heal = menu->HealthBarUI.Get();
    upgrade = menu->StatsUI.Get();
    healing = &w.Keep(PlanetWorld::PlanetJson("HealingPlanet"), "Healing");
    nlohmann::json u = PlanetWorld::PlanetJson("UpgradePlanet");
    u["components"][0]["planetStat"] = "Utility";
    upgradeTemplate = &w.Keep(u, "Upgrade");
    w.game->SetState(Game::States::Playing);
    w.Step();
  }
  void TearDown() override {
    // Landing sets the time scale to 0 and a test may end with the menu open; without this reset
    // the next test would start frozen.
    Time::SetTimeScale(1);
    Assets::Clear();
  }
  Spaceship& ship() { return *w.player->spaceship(); }
  /// Lands on a new planet of `t` next to the player, as the interact button would.
  APlanet* LandOn(const Template& t) {
    APlanet* p = w.Spawn(t, w.player->transform().position() + Vec3(3, 0, 0));
    w.Step();
    w.player->Interact();
    return p;
  }
  // Down for one frame and up for the next, so that a later call counts as a new press.
  void PressE() {
    Input::current()->SetKey(Key::E, true);
    w.Step();
    Input::current()->SetKey(Key::E, false);
    w.Step();
  }

  PlanetWorld w;
  MenuPlanet* menu = nullptr;
  HealthHealUI* heal = nullptr;
  UpgradesPlanetUI* upgrade = nullptr;
  BInteract* interact = nullptr;
  const Template* healing = nullptr;
  const Template* upgradeTemplate = nullptr;
};

// The gain is a quarter of the maximum, capped by what is missing, and both numbers drop their
// fractions. So 90 gains 10, 33.7 shows 33 and gains 25, and 99.5 is missing half a point and
// shows 0. At exactly full health the gain is left out.
TEST(HealText, WholePartsAndTheGainInGreen) {
  struct Case {
    float h, m;
    const char* text;
  };
  for (Case c : {Case{100, 100, "100/100"},
                 {90, 100, "90/100 <color=\"green\"> + 10"},
                 {50, 100, "50/100 <color=\"green\"> + 25"},
                 {33.7f, 100, "33/100 <color=\"green\"> + 25"},
                 {99.5f, 100, "99/100 <color=\"green\"> + 0"}})
    EXPECT_EQ(HealthHealUI::HealText(c.h, c.m), c.text) << c.h;
}

TEST_F(PlanetMenuTest, HealPanelShowsTheBarsTheTextAndDisablesHealingAtFullHealth) {
  struct Case {
    float health, current, next;
    const char* text;
    bool canHeal;
  };
  // A next value of -1 marks the row where the second bar must not be touched. In the others it is
  // the health after healing as a fraction: 33.7 + 25 = 58.7 of 100, so 0.587.
  for (Case c : {Case{100, 1, -1, "100/100", false},
                 {90, 0.9f, 1.0f, "90/100 <color=\"green\"> + 10", true},
                 {50, 0.5f, 0.75f, "50/100 <color=\"green\"> + 25", true},
                 {33.7f, 0.337f, 0.587f, "33/100 <color=\"green\"> + 25", true}}) {
    ship().SetHealth(c.health);
    // 0.42 matches no expected result, so it reveals whether RefreshHeal wrote the scale or left
    // it alone.
    heal->healthBarNext->SetLocalScale(Vec3(0.42f));
    heal->RefreshHeal();
    EXPECT_EQ(heal->textHealth->text, c.text);
    EXPECT_EQ(heal->buttonHeal->interactable(), c.canHeal) << c.health;
    EXPECT_NEAR(heal->healthBarCurrent->localScale().x, c.current, 1e-5) << c.health;
    float next = c.next < 0 ? 0.42f : c.next;  // at full health the next bar keeps its scale
    EXPECT_NEAR(heal->healthBarNext->localScale().x, next, 1e-5) << c.health;
    if (c.canHeal) {
      EXPECT_FLOAT_EQ(heal->healthBarNext->localScale().y, heal->healthBarCurrent->localScale().y);
    }
  }
}

TEST_F(PlanetMenuTest, LandingFreezesTheGameAtOnceAndGrowsTheMenuInRealTime) {
  ship().SetHealth(90);
  LandOn(*healing);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(menu->gameObject().activeSelf());
  EXPECT_TRUE(heal->gameObject().activeSelf());
  EXPECT_FALSE(upgrade->gameObject().activeSelf());
  EXPECT_EQ(heal->textHealth->text, "90/100 <color=\"green\"> + 10") << "drawn as it opens";
  EXPECT_FLOAT_EQ(menu->transform().localScale().x, 0) << "grows from nothing";
  // The time scale is 0 here, so growth during this wait proves that the menu animates on unscaled
  // time. It is partly open at 0.35 s and complete by 0.75 s.
  w.Run(0.35);
  float half = menu->transform().localScale().x;
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 1);
  w.Run(0.4);
  EXPECT_FLOAT_EQ(menu->transform().localScale().x, 1);
}

TEST_F(PlanetMenuTest, HealingRestoresAQuarterAndThePlanetGoesAfterTheGameResumes) {
  ship().SetHealth(50);
  APlanet* planet = LandOn(*healing);
  // The Ref turns false once the planet is destroyed, which the raw pointer cannot show.
  Ref<APlanet> ref(planet);
  w.Run(1.0);
  heal->buttonHeal->Press();
  EXPECT_FLOAT_EQ(ship().health(), 75);
  EXPECT_TRUE(planet->destroying());
  // The planet is already marked as destroying, so a second press during the closing must not
  // raise 75 to 100.
  heal->buttonHeal->Press();
  EXPECT_FLOAT_EQ(ship().health(), 75) << "one heal per landing";
  // The two waits bracket the end of the closing: at 0.6 s the game is still frozen, and by 0.75 s
  // it has resumed and the ship can move.
  w.Run(0.6);
  EXPECT_EQ(Time::timeScale(), 0) << "frozen while the menu shrinks";
  EXPECT_FALSE(w.player->canMove);
  w.Run(0.15);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(w.player->canMove);
  EXPECT_TRUE(ship().moving);
  EXPECT_FALSE(heal->gameObject().activeSelf());
  // The planet's removal starts its delay when the menu has closed, so it outlives the first
  // second and is gone after 0.15 s more.
  w.Run(1.0);
  EXPECT_TRUE(ref) << "still there 1.0 s after the menu closed";
  w.Run(0.15);
  EXPECT_FALSE(ref) << "gone 1.1 s after";
}

TEST_F(PlanetMenuTest, LeavingWithoutHealingKeepsThePlanetAndFreesTheShipAfterTheShrink) {
  ship().SetHealth(60);
  APlanet* planet = LandOn(*healing);
  Ref<APlanet> ref(planet);
  w.Run(0.8);
  heal->buttonQuit->Press();
  w.Run(0.5);
  EXPECT_FALSE(w.player->canMove) << "only the end of the closing frees the ship";
  w.Run(0.25);
  EXPECT_TRUE(w.player->canMove);
  // Well beyond the time a used planet takes to vanish, so its survival shows that leaving does
  // not use it up.
  w.Run(3.0);
  EXPECT_TRUE(ref);
  EXPECT_FALSE(planet->destroying());
  EXPECT_FLOAT_EQ(ship().health(), 60);
}

TEST_F(PlanetMenuTest, AnUpgradePlanetOpensTheUpgradePanelThatOnlyLeaves) {
  APlanet* planet = LandOn(*upgradeTemplate);
  EXPECT_TRUE(upgrade->gameObject().activeSelf());
  EXPECT_FALSE(heal->gameObject().activeSelf());
  EXPECT_EQ(menu->planet(), planet);
  EXPECT_EQ(upgrade->tFamily->text, "UTILITY UPGRADES");
  // The Utility family put into the template during setup decides both the heading and its colour.
  EXPECT_EQ(upgrade->tFamily->color, upgrade->cUtility);
  w.Run(0.8);
  upgrade->buttonQuit->Press();
  w.Run(0.75);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_TRUE(w.player->canMove);
  EXPECT_FALSE(planet->destroying());
}

TEST_F(PlanetMenuTest, TheInteractButtonShowsWhileSomethingIsInReach) {
  GameObject& button = interact->bInteract->gameObject();
  GameObject& label = interact->tInteract->gameObject();
  EXPECT_FALSE(button.activeSelf());
  EXPECT_FALSE(label.activeSelf());
  // Spawned directly instead of through LandOn, because landing would open the menu and this test
  // is about reach alone.
  APlanet* planet = w.Spawn(*healing, w.player->transform().position() + Vec3(3, 0, 0));
  w.Step();
  EXPECT_TRUE(button.activeSelf());
  EXPECT_TRUE(label.activeSelf());
  // The button is checked without another step, so the change has to reach it from within the
  // call.
  w.interactor->UnregisterInteractable(planet);
  EXPECT_FALSE(button.activeSelf());
}

TEST_F(PlanetMenuTest, TheInteractKeyPressesTheShownButton) {
  ship().SetHealth(80);
  PressE();
  EXPECT_FALSE(menu->gameObject().activeSelf()) << "nothing in reach: the key does nothing";
  w.Spawn(*healing, w.player->transform().position() + Vec3(3, 0, 0));
  // Two planets on opposite sides make a second landing visible: the first landing takes one off
  // the interactor's count, leaving 1, and another would bring it to 0.
  w.Spawn(*healing, w.player->transform().position() + Vec3(-3, 0, 0));
  w.Step();
  PressE();
  EXPECT_TRUE(menu->gameObject().activeSelf()) << "landed";
  EXPECT_EQ(w.interactor->count(), 1) << "the other planet is still in reach";
  PressE();
  EXPECT_EQ(w.interactor->count(), 1) << "the open menu covers the button: no second landing";
}

TEST_F(PlanetMenuTest, ATapWhenNothingCanInteractShakesTheButtonAndDoesNothingElse) {
  // Calling the handler directly shows the button without registering a planet, the mismatch that
  // makes a press get refused.
  interact->OnInteractionChanged(1);  // shown, but the interactor's list is empty
  Transform& t = interact->bInteract->transform();
  Vec3 rest = t.position();
  interact->bInteract->Press();
  w.Run(0.1);
  EXPECT_GT(glm::distance(t.position(), rest), 0.01f) << "shaking";
  // The button is off its place when this press arrives. Were the new shake to take that position
  // as its rest, the button would end up displaced.
  interact->bInteract->Press();  // a second refusal mid-shake
  w.Run(0.35);
  EXPECT_LT(glm::distance(t.position(), rest), 1e-3f) << "back in place";
  EXPECT_TRUE(w.player->canMove);
  EXPECT_FALSE(menu->gameObject().activeSelf());
}

}  // namespace
