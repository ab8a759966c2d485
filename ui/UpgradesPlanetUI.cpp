#include "ui/UpgradesPlanetUI.h"

#include <cctype>

#include "planets/UpgradePlanet.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(UpgradesPlanetUI, 0);

void UpgradesPlanetUI::Describe(Fields& f) {
  f("menuPlanet", menuPlanet);
  f("bLeave", bLeave);
  f("tFamily", tFamily);
  f("iFamily", iFamily);
  f("cDamage", cDamage);
  f("cHealth", cHealth);
  f("cUtility", cUtility);
}

void UpgradesPlanetUI::OnCreate() {
  UIElement::OnCreate();
  if (bLeave) bLeave->onClick.AddListener(this, &UpgradesPlanetUI::OnLeave);
}

void UpgradesPlanetUI::OnEnable() {
  UIElement::OnEnable();
  MenuPlanet* menu = menuPlanet.Get();
  auto* planet = menu ? dynamic_cast<UpgradePlanet*>(menu->planet()) : nullptr;
  if (!planet) return;
  Color c = planet->planetStat == UpgradeType::Damage   ? cDamage
            : planet->planetStat == UpgradeType::Health ? cHealth
                                                        : cUtility;
  if (tFamily) {
    std::string name = ToString(planet->planetStat);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    tFamily->text = name;
    tFamily->color = c;
  }
  if (iFamily) iFamily->color = c;
}

void UpgradesPlanetUI::OnLeave() {
  if (MenuPlanet* menu = menuPlanet.Get()) menu->Hide();
}
