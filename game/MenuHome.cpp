/*
 * Turns clicks on the home screen into a run, the settings or the best runs panel. Starting a run
 * goes through the interstitial step, so the state changes only once that is over. While enabled,
 * the panel also asks the runtime for an idle frame rate, and it has the connection checked after
 * each update.
 */
#include "game/MenuHome.h"

#include "game/Game.h"
#include "game/MenuBestRuns.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(MenuHome, 0);

void MenuHome::Describe(Fields& f) {
  f.Required("bPlay", bPlay);
  f.Required("bSetting", bSetting);
  f("bBestRuns", bBestRuns);
  f("menuBestRuns", menuBestRuns);
  f.Range("idleFrameRate", idleFrameRate, 0, 240);
  f.Range("idleAfter", idleAfter, 0, 600);
}

void MenuHome::OnEnable() {
  if (Runtime* rt = Runtime::Current()) rt->SetIdleFrameRate(idleFrameRate, idleAfter);
}

void MenuHome::OnDisable() {
  // Sets both values back to 0, so the idle rate does not carry over into a run.
  if (Runtime* rt = Runtime::Current()) rt->SetIdleFrameRate(0, 0);
}

void MenuHome::OnStart() {
  if (bPlay) bPlay->onClick.AddListener(this, &MenuHome::OnPlay);
  if (bSetting) bSetting->onClick.AddListener(this, &MenuHome::OnSetting);
  if (bBestRuns) bBestRuns->onClick.AddListener(this, &MenuHome::OnBestRuns);
}

void MenuHome::OnBestRuns() {
  if (menuBestRuns) menuBestRuns->Display();
}

bool MenuHome::bestRunsShown() const {
  return menuBestRuns && menuBestRuns->gameObject().activeSelf();
}

void MenuHome::HideBestRuns() {
  if (menuBestRuns) menuBestRuns->Hide();
}

// Closes the best runs panel as well, so Game::HideAllMenus need not know of it and it is not
// still open at the next return home.
void MenuHome::Hide() {
  HideBestRuns();
  UIElement::Hide();
}

void MenuHome::OnPlay() {
  Game::SetStateAfterInterstitial(Game::States::Playing);
}

// A click that reaches the panel itself starts a run, just as the play button does.
void MenuHome::OnPointerClick(PointerEventData&) {
  OnPlay();
}

void MenuHome::OnSetting() {
  VTManager* hub = vtManager();
  if (hub && hub->settingManager) hub->settingManager->Show();
}

void MenuHome::OnLateUpdate() {
  VTManager* hub = vtManager();
  if (!hub || !hub->noInternetManager) return;
  // No check while an advertisement is on screen, so the two do not come up over each other.
  if (hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible()) return;
  hub->noInternetManager->CheckInternet();
}
