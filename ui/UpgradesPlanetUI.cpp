/*
 * Runs one visit to the shop, from the panel's activation to the menu's closing. Opening takes the
 * planet from the menu, copies its offers into _currentUpgrades and fills the cards from that
 * copy. A tap on a card sets _currentUpgradeChosen and _cost, which Upgrade then charges, and both
 * buying and leaving end in Quit. A card, its offer and its place among its siblings share one
 * index, so the three orders must agree. The menu must hold its planet before the panel is
 * enabled, or the setup stops before changing anything.
 */
#include "ui/UpgradesPlanetUI.h"

#include "foundation/Texts.h"

#include <cctype>
#include <string>

#include "loot/CurrencySO.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Log.h"
#include "runtime/core/Recycling.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui/MenuPlanet.h"
#include "ui/PickerLayout.h"
#include "ui/UpgradeUI.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

REGISTER_COMPONENT(UpgradesPlanetUI, 0);

namespace {
// The burst a purchase shows on the hull once the game resumes.
const char* const PURCHASE_VFX = "LevelUp";
// Characters a family title's key and fallback get room for ahead.
constexpr size_t TITLE_ROOM = 48;

// Null without a player or without its upgrades component, so callers test the result.
PlayerUpgrades* Owned() {
  Player* p = VTBehaviour::player();
  return p ? p->upgrades.Get() : nullptr;
}
}  // namespace

void UpgradesPlanetUI::Describe(Fields& f) {
  f.Required("buttonQuit", buttonQuit);
  f.Required("buttonBuy", buttonBuy);
  f("purchaseSound", purchaseSound);
  f("textCost", textCost);
  f.Required("upgradesUI", upgradesUI);
  f("menuPlanet", menuPlanet);
  f.Required("currencyBuy", currencyBuy);
  f.Required("layoutUpgrade", layoutUpgrade);
  f("hint", hint);
  f("emptyNote", emptyNote);
  f("textBalance", textBalance);
  f("tFamily", tFamily);
  f("cDamage", cDamage);
  f("cHealth", cHealth);
  f("cUtility", cUtility);
  f("cAffordable", cAffordable);
  f("cTooExpensive", cTooExpensive);
}

// The listeners are wired here and not in OnEnable, which runs again on each opening and would
// repeat the registration.
void UpgradesPlanetUI::OnCreate() {
  UIElement::OnCreate();
  if (Button* b = buttonQuit.Get()) b->onClick.AddListener(this, &UpgradesPlanetUI::Quit);
  if (Button* b = buttonBuy.Get()) b->onClick.AddListener(this, &UpgradesPlanetUI::Upgrade);
  if (PickerLayout* layout = layoutUpgrade.Get())
    layout->onPickerUpdated().Add(this, &UpgradesPlanetUI::PlayerChooseUpgrade);
}

void UpgradesPlanetUI::OnEnable() {
  UIElement::OnEnable();
  SetupUI();
}

void UpgradesPlanetUI::MakePartsReady() {
  // Room for the longest family title and the offers shown, and one offer's buffer kept for
  // the first planet.
  _familyKey.reserve(TITLE_ROOM);
  _familyFallback.reserve(TITLE_ROOM);
  if (Text* t = tFamily.Get()) t->text.reserve(TITLE_ROOM);
  _currentUpgrades.reserve(OFFERS);
  std::vector<const UpgradeSO*> offer;
  offer.reserve(OFFERS);
  VectorStore<const UpgradeSO*>::Put(offer);
  // Switches an inactive object on and straight off again. One that is already active is skipped,
  // because the second call would leave it hidden.
  auto wake = [](GameObject* go) {
    if (!go || go->activeSelf()) return;
    go->SetActive(true);
    go->SetActive(false);
  };
  if (Button* b = buttonBuy.Get()) wake(&b->gameObject());
  wake(hint.Get());
  wake(emptyNote.Get());
  for (Ref<UpgradeUI>& ref : upgradesUI) {
    UpgradeUI* card = ref.Get();
    if (!card) continue;
    wake(&card->gameObject());
    card->MakeRoom();
  }
}

// The order matters: the offers must be in _currentUpgrades before UpdateUIUpgrades reads them,
// and that call comes last because it corrects the prompt SetupCost has just switched on when
// there are no offers.
void UpgradesPlanetUI::SetupUI() {
  MenuPlanet* menu = menuPlanet.Get();
  auto* planet = menu ? dynamic_cast<UpgradePlanet*>(menu->planet()) : nullptr;
  if (!planet) return;
  ShowFamily(*planet);
  SetupCost();
  // An empty list stands for "not drawn yet", so a planet whose draw gave nothing is drawn for
  // again at its next opening.
  if (!planet->upgrades.empty())
    CheckForMaxedUpgrades(*planet);
  else
    CreateUpgrades(*planet);
  UpdateUICost();
  UpdateUIUpgrades();
}

void UpgradesPlanetUI::SetupCost() {
  if (Button* b = buttonBuy.Get()) b->gameObject().SetActive(false);
  if (GameObject* h = hint.Get()) h->SetActive(true);
}

void UpgradesPlanetUI::CheckForMaxedUpgrades(UpgradePlanet& planet) {
  _currentUpgrades.clear();
  PlayerUpgrades* owned = Owned();
  // Null entries are copied too: dropping one would shift the later offers away from their cards.
  for (const UpgradeSO* offer : planet.upgrades) {
    _currentUpgrades.push_back(offer);
    // Still shown, still buyable: the purchase raises it past tierMax.
    if (owned && offer && owned->GetTierUpgrade(offer) >= offer->tierMax) Log::Info(ALREADY_MAXED);
  }
}

// Reached only with an empty planet list. Without a manager it stays empty, and the panel shows
// the empty note.
void UpgradesPlanetUI::CreateUpgrades(UpgradePlanet& planet) {
  _currentUpgrades.clear();
  if (UpgradesManager* manager = UpgradesManager::Instance()) {
    VectorStore<const UpgradeSO*>::Put(planet.upgrades);  // an empty offer's buffer, kept
    planet.upgrades = manager->GetRandomUpgrades(planet.planetStat, OFFERS);
  }
  // A copy, so that Quit can clear the panel's list while the planet keeps its offers.
  _currentUpgrades = planet.upgrades;
}

// With no account the balance counts as 0, which leaves the buy button disabled for any price
// above 0.
int UpgradesPlanetUI::Balance() const {
  return currencyBuy ? currencyBuy->amount() : 0;
}

void UpgradesPlanetUI::UpdateUICost() {
  // Holding exactly the price is enough: a balance of 50 pays a price of 50, and 49 does not.
  const bool affordable = Balance() >= _cost;
  if (Text* t = textCost.Get()) {
    t->text = std::to_string(_cost);
    t->color = affordable ? cAffordable : cTooExpensive;
  }
  if (Button* b = buttonBuy.Get()) b->SetInteractable(affordable);
  if (Text* t = textBalance.Get()) t->text = std::to_string(Balance());
}

void UpgradesPlanetUI::UpdateUIUpgrades() {
  // Forgets the choice of an earlier opening, so Upgrade does nothing until a card is tapped.
  _currentUpgradeChosen = nullptr;
  // A family run dry shows a note, not an empty screen asking for a choice.
  if (GameObject* h = hint.Get()) h->SetActive(!_currentUpgrades.empty());
  if (GameObject* note = emptyNote.Get()) note->SetActive(_currentUpgrades.empty());
  // Walks the cards, not the offers, so that surplus cards get hidden: with three cards and two
  // offers, j = 2 fails the size test and that card is switched off. A null offer hides its card
  // in the same way.
  for (size_t j = 0; j < upgradesUI.size(); ++j) {
    UpgradeUI* card = upgradesUI[j].Get();
    if (!card) continue;
    const bool shown = j < _currentUpgrades.size() && _currentUpgrades[j];
    if (shown) card->SetupUpgradeUI(_currentUpgrades[j]);
    card->gameObject().SetActive(shown);
  }
}

void UpgradesPlanetUI::ShowFamily(const UpgradePlanet& planet) {
  Text* t = tFamily.Get();
  if (!t) return;
  _familyFallback.assign(ToString(planet.planetStat));
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& ch : _familyFallback)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The key must be built before the suffix is added to the fallback. If ToString gives "Damage",
  // the key becomes "upgrades.family.DAMAGE" and the fallback then "DAMAGE UPGRADES".
  _familyKey.assign("upgrades.family.").append(_familyFallback);
  _familyFallback.append(" UPGRADES");
  t->text = Texts::Get(_familyKey, _familyFallback);
  t->color = planet.planetStat == UpgradeSO::UpgradeType::Damage   ? cDamage
             : planet.planetStat == UpgradeSO::UpgradeType::Health ? cHealth
                                                                   : cUtility;
}

void UpgradesPlanetUI::PlayerChooseUpgrade(APicker* upgrade) {
  if (!upgrade) return;
  // The card's place among its siblings is its offer's place.
  const size_t index = static_cast<size_t>(upgrade->transform().GetSiblingIndex());
  // Also stops a negative sibling index, which the cast to size_t has turned into a huge number,
  // and a tap that arrives after Quit has emptied the list.
  if (index >= _currentUpgrades.size() || !_currentUpgrades[index]) return;
  _currentUpgradeChosen = _currentUpgrades[index];
  if (const RaritySO* rarity = UpgradesManager::RarityOf(_currentUpgradeChosen))
    _cost = rarity->costPoint;
  // Comes after _cost is set, since the price, its colour and the button's state are all worked
  // out from it.
  UpdateUICost();
  if (Button* b = buttonBuy.Get()) b->gameObject().SetActive(true);
  if (GameObject* h = hint.Get()) h->SetActive(false);
}

// Checks everything first, then pays, then grants. The balance is tested again here and does not
// rely on the button being disabled. Quit must stay last because it clears the choice that
// AddUpgrades needs.
void UpgradesPlanetUI::Upgrade() {
  MenuPlanet* menu = menuPlanet.Get();
  // One purchase per landing, and never one the account cannot pay for.
  if (!_currentUpgradeChosen || !currencyBuy || Balance() < _cost || (menu && menu->closing()))
    return;
  // With a balance of 120 and a price of 50, the account is set to 70.
  currencyBuy->SetAmount(Balance() - _cost);
  if (PlayerUpgrades* owned = Owned()) owned->AddUpgrades(_currentUpgradeChosen);
  // Purchase feedback: a burst on the hull that plays as the game resumes.
  if (Player* p = player())
    if (Spaceship* ship = p->spaceship()) ship->PlayVFX(PURCHASE_VFX);
  purchaseSound.Play();
  // The planet is fetched from the menu before Quit asks the menu to hide.
  if (APlanet* planet = menu ? menu->planet() : nullptr) planet->DestroyPlanet();
  Quit();
}

// The choice and the offers are cleared before the layout is cancelled, so a choice callback
// raised by Cancel would find no offer to select. _cost keeps its last value.
void UpgradesPlanetUI::Quit() {
  _currentUpgradeChosen = nullptr;
  _currentUpgrades.clear();
  if (PickerLayout* layout = layoutUpgrade.Get()) layout->Cancel();
  if (MenuPlanet* menu = menuPlanet.Get()) menu->Hide();
}
