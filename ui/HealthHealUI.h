// HealthHealUI: the heal panel of the planet menu. It shows the ship's health and what a heal
// would bring (a quarter of the maximum), heals for free, then destroys the planet and closes
// the menu.
#pragma once

#include "foundation/SoundCue.h"

#include <string>

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;
class MenuPlanet;
class Text;

class HealthHealUI : public UIElement {
  COMPONENT(HealthHealUI)

 public:
  /// Fraction of the maximum health one heal restores.
  static constexpr float HEAL_FRACTION = 0.25f;

  /// Closes the planet menu.
  Ref<Button> buttonQuit;
  /// "90/100", then the gain in green.
  Ref<Text> textHealth;
  /// The bar of the current health; its horizontal scale is the fill.
  Ref<Transform> healthBarCurrent;
  /// The bar behind it: the health after a heal.
  Ref<Transform> healthBarNext;
  /// Heals; not interactable at full health.
  Ref<Button> buttonHeal;
  /// Heard when the heal is taken.
  SoundCue healSound;
  /// The menu this panel belongs to.
  Ref<MenuPlanet> menuPlanet;

  void Describe(Fields& f) override;
  /// Wires the heal button to Heal and the quit button to the menu's Hide.
  void OnCreate() override;
  /// Each time the panel becomes active: RefreshHeal.
  void OnEnable() override;

  /// Redraws the bars, the text and the heal button from the player's ship.
  void RefreshHeal();
  /// Heals the ship by a quarter of its maximum, starts the planet's destruction and closes the
  /// menu. A second tap while the menu closes does nothing.
  void Heal();

  /// The panel's text for health `h` of maximum `m`: "h/m" at full health, else
  /// "h/m <color="green"> + gain" (whole parts, truncated; no closing tag).
  static std::string HealText(float h, float m);

 private:
  void OnQuit();
};
