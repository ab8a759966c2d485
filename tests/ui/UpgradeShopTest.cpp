// The upgrade shop on its authored templates and the game's own catalogue content: the cards of
// a planet's family, choosing in real time while the game is frozen, the price against the
// account, buying, and the offers a planet keeps between visits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PlanetWorld.h"
#include "game/Game.h"
#include "game/MenuGame.h"
#include "game/ResourcesManager.h"
#include "loot/CurrencySO.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/MenuPlanet.h"
#include "ui/PickerLayout.h"
#include "ui/StarUI.h"
#include "ui/UpgradeUI.h"
#include "ui/UpgradesPlanetUI.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

namespace {

// Drives the upgrade shop as a player would: start a run with a chosen catalogue, land on a planet
// of one family, pick a card, buy or quit, then check cards, texts, points and owned tiers. The
// fixture wires a resources object, the upgrades manager, the player's upgrades and the planet
// menu into one world, and shares pointers to them with the tests. The catalogue must be set
// before the run starts, and a landing needs time to run before the menu is fully open. Offers
// stay with the planet, so landing on the same one again tests what is kept.
class UpgradeShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    Assets::Clear();
    Layers::Set(Assets::ReadJson("Config/Layers")["layers"].get<std::vector<std::string>>());
    Scene& s = w.rt.scene();
    GameObject* r = s.CreateGameObject("Resources");
    // The object stays inactive until its rarities are listed, so that whatever runs on activation
    // finds the full list.
    r->SetActive(false);
    auto* resources = r->AddComponent<ResourcesManager>();
    for (const char* rarity : {"Common", "Rare", "Epic", "Legendary"})
      resources->rarities.push_back(Assets::TryLoad<RaritySO>(std::string("Rarities/") + rarity));
    r->SetActive(true);
    manager = s.CreateGameObject("Upgrades")->AddComponent<UpgradesManager>();
    owned = w.player->gameObject().AddComponent<PlayerUpgrades>();
    w.player->upgrades = owned;

    GameObject* hud = s.CreateGameObject("MenuGame");
    // The HUD is also held inactive until the planet menu is instantiated under it and linked to
    // both the HUD and the game.
    hud->SetActive(false);
    MenuGame* menuGame = hud->AddComponent<MenuGame>();
    Instantiate(*Assets::TryLoadTemplate("Prefabs/UI/PlanetMenu"), &hud->transform());
    // The argument makes the search include inactive objects, which is needed here because the HUD
    // above the menu is still switched off.
    menu = s.FindObjectOfType<MenuPlanet>(true);
    menuGame->menuPlanet = menu;
    w.game->menuGame = menuGame;
    hud->SetActive(true);
    shop = menu->StatsUI.Get();
    // Loading hands out a const asset, but the tests have to set the balance on the very object
    // the shop reads, hence the cast.
    points = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/UpgradePoints"));
  }
  void TearDown() override {
    // A test can end with the menu open and the time scale at 0, which would freeze the next test.
    // Clearing the assets also drops the loaded ones, such as the currency whose amount a test has
    // changed.
    Time::SetTimeScale(1);
    Assets::Clear();
  }
  static const UpgradeSO* Up(const std::string& file) {
    return Assets::TryLoad<UpgradeSO>("Upgrades/" + file);
  }
  /// Starts a run whose catalogue is `catalogue`.
  void Run(std::vector<const UpgradeSO*> catalogue) {
    // The catalogue goes in before the state changes because the run draws from a pool made out of
    // it. Changing the list later has no effect on offers until the pool is refilled, as the test
    // of the family run dry does.
    manager->upgradesSO = std::move(catalogue);
    w.game->SetState(Game::States::Playing);
    w.Step();
  }
  /// A planet of `family` next to the player.
  UpgradePlanet* Planet(const std::string& family) {
    nlohmann::json j = PlanetWorld::PlanetJson("UpgradePlanet");
    // The family is written into the planet's first component, so the template's own value doesn't
    // matter.
    j["components"][0]["planetStat"] = family;
    return dynamic_cast<UpgradePlanet*>(
        w.Spawn(w.Keep(j, family), w.player->transform().position() + Vec3(3, 0, 0)));
  }
  /// Lands on `planet` and lets the menu grow.
  void Land(UpgradePlanet* planet) {
    w.player->LandOnPlanet(planet);
    // Landing freezes the game, yet the menu still grows during these 0.8 s, because it moves in
    // real time and not in scaled time.
    w.Run(0.8);
  }
  // The index is a card slot from 0 to 2. A slot exists even when no offer fills it, in which case
  // its object is inactive.
  UpgradeUI& Card(size_t i) { return *shop->upgradesUI[i].Get(); }
  bool Shown(size_t i) { return Card(i).gameObject().activeSelf(); }
  bool Dimmed(size_t i) { return Card(i).notSelectedImage->activeSelf(); }
  float Scale(size_t i) { return Card(i).transform().localScale().x; }

  PlanetWorld w;
  UpgradesManager* manager = nullptr;
  PlayerUpgrades* owned = nullptr;
  MenuPlanet* menu = nullptr;
  UpgradesPlanetUI* shop = nullptr;
  CurrencySO* points = nullptr;
};

TEST_F(UpgradeShopTest, ThreeCardsOfThePlanetsFamilyWithFrameIconRarityAndName) {
  // Exactly three of the five are Damage upgrades, so a full draw must take all of them and leave
  // out the health and speed ones. Their order is not fixed, which is why the loop compares each
  // card with the offer at the same index and not with a given name.
  Run({Up("DamageUp"), Up("MaxHealthUp"), Up("CritDamageUp"), Up("ExtraShot"), Up("SpeedUp")});
  Land(Planet("Damage"));
  ASSERT_EQ(shop->currentUpgrades().size(), 3u);
  EXPECT_EQ(shop->tFamily->text, "DAMAGE UPGRADES");
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const UpgradeSO* offer = shop->currentUpgrades()[i];
    EXPECT_EQ(offer->typeUpgrade, UpgradeSO::UpgradeType::Damage);
    const RaritySO* rarity = UpgradesManager::RarityOf(offer);
    ASSERT_NE(rarity, nullptr);
    EXPECT_TRUE(Shown(i));
    EXPECT_EQ(Card(i).textName->text, offer->Name);
    EXPECT_EQ(Card(i).textRarity->text, rarity->nameRarity);
    EXPECT_EQ(Card(i).textRarity->color, rarity->color);
    ASSERT_NE(rarity->border, nullptr);
    EXPECT_EQ(Card(i).imageBorder->sprite, rarity->border);
    ASSERT_NE(offer->sprite, nullptr);
    EXPECT_EQ(Card(i).imageUpgradeIcon->sprite, offer->sprite);
    EXPECT_EQ(Card(i).stars().size(), static_cast<size_t>(offer->tierMax));
    EXPECT_EQ(Card(i).FullStars(), 0);
    EXPECT_FALSE(Dimmed(i));
  }
  EXPECT_FALSE(shop->buttonBuy->gameObject().activeSelf()) << "hidden until a card is chosen";
  EXPECT_TRUE(shop->hint->activeSelf());
}

TEST_F(UpgradeShopTest, AFamilyWithTwoUpgradesLeftShowsTwoCards) {
  // SpeedUp and Dash belong to the Utility family and DamageUp does not, so the draw comes up one
  // short and the third slot must be hidden.
  Run({Up("SpeedUp"), Up("DamageUp"), Up("Dash")});
  Land(Planet("Utility"));
  EXPECT_EQ(shop->currentUpgrades().size(), 2u);
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Shown(1));
  EXPECT_FALSE(Shown(2));
}

TEST_F(UpgradeShopTest, AFamilyRunDryShowsANoteAndDrawsAgainOnTheNextVisit) {
  // The only upgrade in the catalogue is of another family, so the first draw for a Health planet
  // finds nothing.
  Run({Up("SpeedUp")});
  UpgradePlanet* planet = Planet("Health");
  Land(planet);
  EXPECT_TRUE(shop->currentUpgrades().empty());
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i));
  EXPECT_TRUE(shop->emptyNote->activeSelf());
  EXPECT_FALSE(shop->hint->activeSelf());
  shop->buttonQuit->Press();
  w.Run(0.8);
  manager->upgradesSO = {Up("MaxHealthUp")};
  // The pool still holds what the run started with, so the new catalogue needs this call before
  // the planet can draw from it.
  manager->RefillPool();
  Land(planet);
  ASSERT_EQ(shop->currentUpgrades().size(), 1u) << "an empty draw is made again";
  EXPECT_FALSE(shop->emptyNote->activeSelf());
  EXPECT_TRUE(shop->hint->activeSelf());
}

TEST_F(UpgradeShopTest, ChoosingGrowsTheCardAndDimsTheOthersInRealTime) {
  Run({Up("DamageUp"), Up("FireRateUp"), Up("CritChanceUp")});
  Land(Planet("Damage"));
  ASSERT_EQ(Time::timeScale(), 0) << "the game is frozen";
  Card(0).bPick->Press();
  // After 0.2 s the card must be part of the way from 1 to 1.15. The next 0.25 s bring the total
  // to 0.45 s, by which time it must have stopped exactly at 1.15.
  w.Run(0.2);
  EXPECT_GT(Scale(0), 1.02f);
  EXPECT_LT(Scale(0), 1.15f);
  w.Run(0.25);
  EXPECT_FLOAT_EQ(Scale(0), 1.15f);
  EXPECT_FALSE(Dimmed(0));
  EXPECT_TRUE(Dimmed(1));
  EXPECT_TRUE(Dimmed(2));
  // Choosing another card moves both at once: the new one grows to 1.15 while the former shrinks
  // back to exactly 1 and is dimmed.
  Card(1).bPick->Press();
  w.Run(0.45);
  EXPECT_FLOAT_EQ(Scale(1), 1.15f);
  EXPECT_FLOAT_EQ(Scale(0), 1.0f);
  EXPECT_TRUE(Dimmed(0));
  EXPECT_FALSE(Dimmed(1));
  EXPECT_TRUE(Dimmed(2));
  EXPECT_EQ(shop->chosen(), shop->currentUpgrades()[1]);
  EXPECT_TRUE(shop->buttonBuy->gameObject().activeSelf());
  EXPECT_FALSE(shop->hint->activeSelf());
}

TEST_F(UpgradeShopTest, TheBuyButtonNeedsThePriceAndBuyingPaysAddsAndDestroysThePlanet) {
  const UpgradeSO* rare = Up("CritDamageUp");
  // With a single upgrade in the catalogue, the first card is certain to be the one whose price is
  // tested.
  Run({rare});
  // One point short of the rarity's price, then exactly the price.
  const int price = UpgradesManager::RarityOf(rare)->costPoint;
  // A price above 1 keeps the balance of price - 1 positive, so the refusal is tested with some
  // points on the account and not with none.
  ASSERT_GT(price, 1);
  UpgradePlanet* planet = Planet("Damage");
  points->SetAmount(price - 1);
  Land(planet);
  Card(0).bPick->Press();
  EXPECT_EQ(shop->textCost->text, std::to_string(price));
  EXPECT_TRUE(shop->buttonBuy->gameObject().activeSelf()) << "an unaffordable card can be chosen";
  EXPECT_FALSE(shop->buttonBuy->interactable());
  EXPECT_EQ(shop->textCost->color, shop->cTooExpensive);
  // A press on a button that is not interactable must have no effect, so the tier stays at 0 and
  // the points stay as they were.
  shop->buttonBuy->Press();
  EXPECT_EQ(owned->GetTierUpgrade(rare), 0);
  EXPECT_EQ(points->amount(), price - 1);

  // The balance changes between two visits, and the second landing must paint the button and the
  // cost for the new amount. Nothing was bought, so the planet still stands and can be landed on
  // again.
  shop->buttonQuit->Press();
  w.Run(0.8);
  points->SetAmount(price);
  Land(planet);
  Card(0).bPick->Press();
  EXPECT_TRUE(shop->buttonBuy->interactable());
  EXPECT_EQ(shop->textCost->color, shop->cAffordable);
  EXPECT_EQ(shop->textBalance->text, std::to_string(price));
  shop->buttonBuy->Press();
  EXPECT_EQ(points->amount(), 0);
  EXPECT_EQ(owned->GetTierUpgrade(rare), 1);
  EXPECT_TRUE(planet->destroying());
  // No time has run since the purchase, so the menu is closing but still there, and its buy button
  // can be pressed once more below.
  EXPECT_TRUE(menu->closing());
  shop->buttonBuy->Press();
  EXPECT_EQ(owned->GetTierUpgrade(rare), 1) << "one purchase per landing";
}

TEST_F(UpgradeShopTest, AShopOfAnotherFamilyRepaintsEveryTextWithNothingLeftOfTheLast) {
  // The labels and the keys they are looked up by keep their storage from visit to visit.
  Run({Up("DamageUp"), Up("CritDamageUp"), Up("ExtraShot"), Up("MaxHealthUp"), Up("Regeneration"),
       Up("LessDamageTaken")});
  // Each family has exactly three upgrades in the catalogue, so both visits fill all the cards and
  // every label of the first shop has to be replaced by one of the second.
  Land(Planet("Damage"));
  ASSERT_EQ(shop->currentUpgrades().size(), 3u);
  shop->buttonQuit->Press();
  w.Run(0.8);
  Land(Planet("Health"));
  EXPECT_EQ(shop->tFamily->text, "HEALTH UPGRADES");
  ASSERT_EQ(shop->currentUpgrades().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const UpgradeSO* offer = shop->currentUpgrades()[i];
    SCOPED_TRACE(offer->Name);
    EXPECT_EQ(offer->typeUpgrade, UpgradeSO::UpgradeType::Health);
    EXPECT_EQ(Card(i).textName->text, offer->Name);
    EXPECT_EQ(Card(i).textRarity->text, UpgradesManager::RarityOf(offer)->nameRarity);
  }
}

TEST_F(UpgradeShopTest, ComingBackShowsTheSameOffersWithTheStarsOwnedNow) {
  const UpgradeSO* xp = Up("XpGainUp");
  // A forced upgrade takes the first place among the offers, which gives the test one known card
  // to raise to a different tier from the others.
  manager->forcedUpgrade = {xp};
  Run({Up("SpeedUp"), xp, Up("LongerEffects"), Up("StrongerEffects"), Up("Dash")});
  UpgradePlanet* planet = Planet("Utility");
  Land(planet);
  std::vector<const UpgradeSO*> first = shop->currentUpgrades();
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(first[0], xp) << "forced";
  EXPECT_EQ(planet->upgrades, first) << "kept by the planet";
  shop->buttonQuit->Press();
  w.Run(0.8);
  ASSERT_FALSE(menu->gameObject().activeSelf());
  // These purchases go straight to the player's upgrades, not through the shop, so only the next
  // landing can bring the stars up to date.
  owned->AddUpgrades(xp);
  owned->AddUpgrades(xp);
  // The null passed in place of the forced upgrade buys nothing, so it stays at tier 2 while the
  // other two offers get tier 1.
  for (const UpgradeSO* u : first) owned->AddUpgrades(u == xp ? nullptr : u);
  Land(planet);
  EXPECT_EQ(shop->currentUpgrades(), first) << "same offers, same order";
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(first[i]->Name);
    int tier = first[i] == xp ? 2 : 1;
    EXPECT_EQ(Card(i).FullStars(), tier);
    EXPECT_EQ(Card(i).stars().size(), static_cast<size_t>(first[i]->tierMax));
  }
}

TEST_F(UpgradeShopTest, AnOfferOfTierMaxThreeOwnedAtTwoShowsTwoOfThreeStars) {
  const UpgradeSO* xp = Up("XpGainUp");
  ASSERT_EQ(xp->tierMax, 3);
  Run({xp});
  owned->AddUpgrades(xp);
  // Stars fill from the left: with two tiers owned out of three, indices 0 and 1 are full and
  // index 2 is empty.
  owned->AddUpgrades(xp);
  Land(Planet("Utility"));
  ASSERT_EQ(Card(0).stars().size(), 3u);
  EXPECT_EQ(Card(0).FullStars(), 2);
  EXPECT_TRUE(Card(0).stars()[1]->full());
  EXPECT_FALSE(Card(0).stars()[2]->full());
  EXPECT_EQ(Card(0).stars()[0]->starImage->sprite, Card(0).stars()[0]->spriteFull);
  EXPECT_EQ(Card(0).stars()[2]->starImage->sprite, Card(0).stars()[2]->spriteEmpty);
}

TEST_F(UpgradeShopTest, AKeptOfferMaxedMeanwhileIsLoggedAndStillBuyable) {
  const UpgradeSO* pierce = Up("PiercingShots");
  ASSERT_EQ(pierce->tierMax, 1);
  Run({pierce});
  UpgradePlanet* planet = Planet("Damage");
  Land(planet);
  shop->buttonQuit->Press();
  w.Run(0.8);
  // The planet has already kept this offer when the upgrade reaches its only tier, so the next
  // landing shows something that is fully upgraded.
  owned->AddUpgrades(pierce);
  // Capturing starts after the first visit, so the single message counted below comes from the
  // second landing.
  LogCapture log;
  points->SetAmount(100);
  Land(planet);
  EXPECT_EQ(log.Count(UpgradesPlanetUI::ALREADY_MAXED), 1);
  ASSERT_TRUE(Shown(0));
  Card(0).bPick->Press();
  shop->buttonBuy->Press();
  EXPECT_EQ(owned->GetTierUpgrade(pierce), 2) << "raised past tierMax";
}

TEST_F(UpgradeShopTest, LeavingClearsTheChoiceAndResetsTheCardsAtOnce) {
  Run({Up("DamageUp"), Up("FireRateUp")});
  Land(Planet("Damage"));
  // The wait lets the card reach its full size of 1.15 first, so the scale of 1 checked after
  // quitting can only come from a reset.
  Card(1).bPick->Press();
  w.Run(0.45);
  shop->buttonQuit->Press();
  // These checks come before any time runs: the choice, the offers and the card sizes are cleared
  // by the press itself and don't wait for the menu to finish closing.
  EXPECT_EQ(shop->chosen(), nullptr);
  EXPECT_TRUE(shop->currentUpgrades().empty());
  EXPECT_FLOAT_EQ(Scale(1), 1);
  EXPECT_FALSE(Dimmed(0));
  EXPECT_EQ(shop->layoutUpgrade->chosen(), nullptr);
  w.Run(0.8);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_TRUE(w.player->canMove);
}

// The menu's parts are made at the run's start: that draws nothing from the game's generator,
// opens nothing and leaves the game running; the shop then opens as it always did, again on a
// second landing, and after the hull is exchanged.
TEST_F(UpgradeShopTest, PartsReadyAtTheRunsStartDrawNothingAndTheShopOpensAsBefore) {
  const UpgradeSO* dash = Up("Dash");
  manager->forcedUpgrade = {dash};
  manager->upgradesSO = {Up("SpeedUp"), dash, Up("LongerEffects"), Up("StrongerEffects")};
  // The active state of each part is noted before the call and compared in the same order
  // afterwards, so the two lists of objects must stay identical.
  std::vector<bool> authored;
  for (GameObject* go : {&Card(0).gameObject(), &Card(1).gameObject(), &Card(2).gameObject(),
                         &shop->buttonBuy->gameObject(), shop->hint.Get(), shop->emptyNote.Get()})
    authored.push_back(go->activeSelf());
  // The generator is seeded with 7 twice. The first value after making the parts must equal the
  // first value of a fresh sequence, and a single draw in between would shift it.
  Random::InitState(7);
  menu->MakePartsReady();
  const uint32_t next = Random::Next();
  Random::InitState(7);
  EXPECT_EQ(Random::Next(), next) << "no draw while making the parts";
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_FALSE(shop->gameObject().activeSelf());
  EXPECT_TRUE(shop->currentUpgrades().empty());
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(menu->transform().localScale().x, 0) << "every opening grows from nothing";
  size_t k = 0;
  for (GameObject* go : {&Card(0).gameObject(), &Card(1).gameObject(), &Card(2).gameObject(),
                         &shop->buttonBuy->gameObject(), shop->hint.Get(), shop->emptyNote.Get()})
    EXPECT_EQ(go->activeSelf(), authored[k++]) << "each part back in its authored state";

  // The parameter is taken by value, so the list is copied before it is moved back into the same
  // member.
  Run(manager->upgradesSO);
  UpgradePlanet* planet = Planet("Utility");
  for (int visit = 0; visit < 3; ++visit) {
    SCOPED_TRACE(visit);
    // The last of the three visits comes after the hull is exchanged, with a second of running
    // time to let the change settle. The planet stays the same throughout, and since nothing is
    // bought its offers must stay the same too.
    if (visit == 2) {
      w.player->SetSpaceship(w.player->spaceships[0]);
      w.Run(1.0);
    }
    Land(planet);
    ASSERT_TRUE(menu->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(menu->transform().localScale().x, 1);
    EXPECT_EQ(Time::timeScale(), 0);
    ASSERT_EQ(shop->currentUpgrades().size(), 3u);
    EXPECT_EQ(shop->currentUpgrades()[0], dash);
    EXPECT_EQ(shop->currentUpgrades(), planet->upgrades);
    EXPECT_EQ(shop->tFamily->text, "UTILITY UPGRADES");
    EXPECT_FALSE(shop->buttonBuy->gameObject().activeSelf());
    EXPECT_TRUE(shop->hint->activeSelf());
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(Shown(i));
      EXPECT_EQ(Card(i).textName->text, shop->currentUpgrades()[i]->Name);
      EXPECT_EQ(Card(i).stars().size(), static_cast<size_t>(shop->currentUpgrades()[i]->tierMax));
    }
    shop->buttonQuit->Press();
    w.Run(0.8);
    ASSERT_FALSE(menu->gameObject().activeSelf());
    // Closing must bring the time scale back to 1 on each visit, or the next one would start from
    // a frozen game.
    EXPECT_EQ(Time::timeScale(), 1);
  }
}

}  // namespace
