// UpgradesPlanetUI: the upgrade shop, the planet menu's panel for upgrade planets. It shows up to
// three cards of the planet's family, drawn on the planet's first visit and kept by the planet
// for later ones (stars follow the tiers owned at each visit). Tapping a card chooses it and
// shows its price with the buy button, which can be pressed only when the account holds the
// price; buying pays, adds or raises the upgrade, starts the planet's destruction and closes the
// menu. Leaving keeps the planet and its offers.
#pragma once

#include "foundation/SoundCue.h"

#include <string>
#include <vector>

#include "game/UIElement.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class APicker;
class Button;
class CurrencySO;
class MenuPlanet;
class PickerLayout;
class Text;
class UpgradePlanet;
class UpgradeSO;
class UpgradeUI;

class UpgradesPlanetUI : public UIElement {
  COMPONENT(UpgradesPlanetUI)

 public:
  /// Offers drawn for a planet.
  static constexpr int OFFERS = 3;
  /// Written to the log for a kept offer the player has meanwhile raised to its tierMax.
  static inline const char* const ALREADY_MAXED = "Already maxed";

  /// Closes the menu without buying.
  Ref<Button> buttonQuit;
  /// Buys the chosen upgrade; hidden until a card is chosen.
  Ref<Button> buttonBuy;
  /// Heard when an upgrade is bought.
  SoundCue purchaseSound;
  /// The price of the chosen offer.
  Ref<Text> textCost;
  /// The cards, in display order: the only children of their container.
  std::vector<Ref<UpgradeUI>> upgradesUI;
  /// The menu this panel belongs to.
  Ref<MenuPlanet> menuPlanet;
  /// The account that pays.
  CurrencySO* currencyBuy = nullptr;
  /// The single-choice group over the cards.
  Ref<PickerLayout> layoutUpgrade;
  /// Shown until a card is chosen (a prompt); may be empty.
  Ref<GameObject> hint;
  /// Shown instead of the prompt when the planet has nothing left to offer; may be empty.
  Ref<GameObject> emptyNote;
  /// The account's amount; may be empty.
  Ref<Text> textBalance;
  /// The planet's family, in its colour; may be empty.
  Ref<Text> tFamily;
  /// Colours of the families Damage, Health and Utility.
  Color cDamage = Color::White();
  Color cHealth = Color::White();
  Color cUtility = Color::White();
  /// Colour of the price when the account holds it, and when it does not.
  Color cAffordable = Color::White();
  Color cTooExpensive = Color::White();

  void Describe(Fields& f) override;
  /// Wires the quit and buy buttons and the card choice.
  void OnCreate() override;
  /// Each time the panel opens (the menu has set its planet first): SetupUI.
  void OnEnable() override;

  /// While active with no planet: activates the parts an opening may show (cards, buy button,
  /// prompt, note) so their creation steps run now, gives the cards room for the longest entry,
  /// then puts each part back as it was. Draws nothing.
  void MakePartsReady();

  /// The buy button: pays, adds the chosen upgrade, starts the planet's destruction, Quit.
  void Upgrade();
  /// The card choice listener: remembers the card's offer, its price, shows the buy button.
  void PlayerChooseUpgrade(APicker* upgrade);
  /// Leaves: forgets the choice and the offers, resets the cards, closes the menu.
  void Quit();

  /// The offers shown, in card order.
  const std::vector<const UpgradeSO*>& currentUpgrades() const { return _currentUpgrades; }
  /// The chosen offer, or nullptr.
  const UpgradeSO* chosen() const { return _currentUpgradeChosen; }
  /// The price of the last chosen offer (1 before any choice).
  int cost() const { return _cost; }

 private:
  void SetupUI();
  void SetupCost();
  void CheckForMaxedUpgrades(UpgradePlanet& planet);
  void CreateUpgrades(UpgradePlanet& planet);
  void UpdateUICost();
  void UpdateUIUpgrades();
  void ShowFamily(const UpgradePlanet& planet);
  int Balance() const;

  std::vector<const UpgradeSO*> _currentUpgrades;
  int _cost = 1;
  const UpgradeSO* _currentUpgradeChosen = nullptr;
  // The family title's key and fallback, kept so opening the shop again allocates nothing.
  std::string _familyKey;
  std::string _familyFallback;
};
