/*
 * Runs the heal panel: enabling it redraws text, bars and button from the player's ship, and a tap
 * on heal spends the landing. Heal needs a ship and a planet menu that is not already closing; it
 * then restores health, has the planet destroyed and hides the menu, whose planet must be set by
 * then. Quitting only hides the menu.
 */
#include "ui/HealthHealUI.h"

#include <algorithm>

#include "planets/APlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui/MenuPlanet.h"

REGISTER_COMPONENT(HealthHealUI, 0);

namespace {
// Whole part, truncated toward zero.
std::string Whole(float v) {
  return std::to_string(static_cast<long long>(v));
}
}  // namespace

void HealthHealUI::Describe(Fields& f) {
  f("buttonQuit", buttonQuit);
  f("textHealth", textHealth);
  f("healthBarCurrent", healthBarCurrent);
  f("healthBarNext", healthBarNext);
  f("buttonHeal", buttonHeal);
  f("menuPlanet", menuPlanet);
  f("healSound", healSound);
}

void HealthHealUI::OnCreate() {
  UIElement::OnCreate();
  if (buttonHeal) buttonHeal->onClick.AddListener(this, &HealthHealUI::Heal);
  if (buttonQuit) buttonQuit->onClick.AddListener(this, &HealthHealUI::OnQuit);
}

void HealthHealUI::OnEnable() {
  UIElement::OnEnable();
  RefreshHeal();
}

// The gain is capped by the missing health and truncated on its own: 90 of 100 clamps 115 to 100
// and shows a gain of 10, while 50.5 of 90 reaches 73 and shows 22.
std::string HealthHealUI::HealText(float h, float m) {
  if (h == m) return Whole(h) + "/" + Whole(m);
  float n = std::clamp(h + HEAL_FRACTION * m, 0.0f, m);
  return Whole(h) + "/" + Whole(m) + " <color=\"green\"> + " + Whole(n - h);
}

void HealthHealUI::RefreshHeal() {
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  if (!ship) return;
  float h = ship->health(), m = ship->maxHealth;
  if (textHealth) textHealth->text = HealText(h, m);
  // Full health returns before the divisions below, which also keeps 0 of 0 from being divided.
  if (h == m) {
    if (healthBarCurrent) healthBarCurrent->SetLocalScale(Vec3(1));
    if (buttonHeal) buttonHeal->SetInteractable(false);
    return;
  }
  if (buttonHeal) buttonHeal->SetInteractable(true);
  float n = std::clamp(h + HEAL_FRACTION * m, 0.0f, m);
  if (healthBarCurrent) {
    Vec3 s = healthBarCurrent->localScale();
    healthBarCurrent->SetLocalScale({h / m, s.y, s.z});
    // Both bars share y and z and differ only in x: at 50 of 100 they stand at 0.5 and 0.75.
    if (healthBarNext) healthBarNext->SetLocalScale({n / m, s.y, s.z});
  }
}

void HealthHealUI::Heal() {
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  MenuPlanet* menu = menuPlanet.Get();
  // The menu stays on screen while it shrinks: one heal per landing.
  if (!ship || !menu || menu->closing()) return;
  if (buttonHeal) buttonHeal->SetInteractable(false);
  ship->Heal(HEAL_FRACTION * ship->maxHealth);
  healSound.Play();
  if (APlanet* planet = menu->planet()) planet->DestroyPlanet();
  menu->Hide();
}

void HealthHealUI::OnQuit() {
  if (MenuPlanet* menu = menuPlanet.Get()) menu->Hide();
}
