// UpgradesPlanetUI: the upgrade panel of the planet menu. Until the upgrade shop joins it only
// names the planet's family and lets the player leave; the shop replaces this class (and its
// template, Prefabs/UI/UpgradePanel) with the offers and their purchase.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class Button;
class Image;
class MenuPlanet;
class Text;

class UpgradesPlanetUI : public UIElement {
  COMPONENT(UpgradesPlanetUI)

 public:
  /// The menu this panel belongs to.
  Ref<MenuPlanet> menuPlanet;
  /// Closes the planet menu.
  Ref<Button> bLeave;
  /// The family's name.
  Ref<Text> tFamily;
  /// A badge in the family's colour.
  Ref<Image> iFamily;
  /// Colours of the families Damage, Health and Utility.
  Color cDamage = Color::White();
  Color cHealth = Color::White();
  Color cUtility = Color::White();

  void Describe(Fields& f) override;
  /// Wires the leave button.
  void OnCreate() override;
  /// Each time the panel opens: shows the family of the planet landed on.
  void OnEnable() override;

 private:
  void OnLeave();
};
