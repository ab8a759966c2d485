#include "ui/MenuPlanet.h"

#include "game/Game.h"
#include "game/MenuGame.h"
#include "planets/APlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Time.h"
#include "runtime/tween/Tweens.h"
#include "ui/HealthHealUI.h"
#include "ui/UpgradesPlanetUI.h"

REGISTER_COMPONENT(MenuPlanet, 0);

void MenuPlanet::Describe(Fields& f) {
  f("HealthBarUI", HealthBarUI);
  f("StatsUI", StatsUI);
}

APlanet* MenuPlanet::planet() const {
  return _planet.Get();
}

MenuPlanet* MenuPlanet::Of(Game* game) {
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  return menu ? menu->menuPlanet.Get() : nullptr;
}

void MenuPlanet::OnCreate() {
  UIElement::OnCreate();
  transform().SetLocalScale(Vec3(0));
}

void MenuPlanet::DisplayHealth(APlanet* landed) {
  Display();
  _planet = landed;
  // Activated after the planet is set: the panel reads it as it opens.
  if (StatsUI) StatsUI->gameObject().SetActive(false);
  if (HealthBarUI) HealthBarUI->gameObject().SetActive(true);
}

void MenuPlanet::DisplayStats(APlanet* landed) {
  Display();
  _planet = landed;
  if (HealthBarUI) HealthBarUI->gameObject().SetActive(false);
  if (StatsUI) StatsUI->gameObject().SetActive(true);
}

void MenuPlanet::MakePartsReady() {
  if (_partsReady || gameObject().activeSelf()) return;
  _partsReady = true;
  _planet = nullptr;
  // Active without Display: the time scale and the grow tween stay untouched, and the scale
  // the creation step sets (0) is the one every opening grows from anyway.
  gameObject().SetActive(true);
  if (UpgradesPlanetUI* shop = StatsUI.Get()) {
    shop->gameObject().SetActive(true);  // no planet: the panel draws no offer
    shop->MakePartsReady();
    shop->gameObject().SetActive(false);
  }
  gameObject().SetActive(false);
}

void MenuPlanet::Display() {
  UIElement::Display();
  _closing = false;
  // Directly, not through the time-scale stack: the game freezes at once.
  Time::SetTimeScale(0);
  Tweens::Kill(&transform());
  Tweens::Scale(transform(), 1.0f, GROW_TIME).SetUpdate(true);
}

void MenuPlanet::Hide() {
  _closing = true;
  Tweens::Kill(&transform());
  Ref<MenuPlanet> self(this);
  Tweens::Scale(transform(), 0.0f, GROW_TIME).SetUpdate(true).OnComplete([self] {
    if (self) self->FinishClosing();
  });
}

void MenuPlanet::FinishClosing() {
  _closing = false;
  UIElement::Hide();
  if (Player* p = player()) {
    p->canMove = true;
    if (Spaceship* ship = p->spaceship()) ship->moving = true;
  }
  Time::SetTimeScale(1);
  if (HealthBarUI) HealthBarUI->gameObject().SetActive(false);
  if (StatsUI) StatsUI->gameObject().SetActive(false);
}
