/*
 * Runs a consent panel on working copies of two answers. Show loads them from the data store, the
 * switch handlers flip and repaint them, and OnDone stores them, passes the analytics answer on
 * and then calls the closing callback. Until OnDone runs, a flipped switch changes nothing outside
 * the panel.
 */
#include "services/GdprManager.h"

#include "services/I18nManager.h"

#include "runtime/platform/Browser.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "services/MmpManager.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(GdprManager, -10);

void GdprManager::Describe(Fields& f) {
  f.Required("panel", panel);
  f("bAds", bAds);
  f("bAnalytics", bAnalytics);
  f("tAds", tAds);
  f("tAnalytics", tAnalytics);
  f.Required("bDone", bDone);
  f("bPolicy", bPolicy);
}

void GdprManager::OnCreate() {
  BaseManager::OnCreate();
  // Listeners are added once even if this step runs again; a switch with two would flip twice per
  // click and appear stuck.
  if (!_listening) {
    _listening = true;
    if (bAds) bAds->onClick.AddListener(this, &GdprManager::OnAds);
    if (bAnalytics) bAnalytics->onClick.AddListener(this, &GdprManager::OnAnalytics);
    if (bDone) bDone->onClick.AddListener(this, &GdprManager::OnDone);
    if (bPolicy) bPolicy->onClick.AddListener(this, &GdprManager::OnPolicy);
  }
  if (panel) panel->SetActive(false);
}

void GdprManager::Show(std::function<void()> onClosed) {
  VTManager* hub = vtManager();
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  // Without a hub or data store both answers start as true.
  _ads = data ? data->GetGdprAds() : true;
  _analytics = data ? data->GetGdprAnalytics() : true;
  if (!panel) {
    // Nothing to show: the caller's step is over at once.
    if (onClosed) onClosed();
    return;
  }
  // Only one callback is held, so a second Show before OnDone replaces the first caller's.
  _onClosed = std::move(onClosed);
  panel->SetActive(true);
  Repaint();
}

bool GdprManager::IsVisible() const {
  return panel && panel->activeInHierarchy();
}

void GdprManager::OnAds() {
  _ads = !_ads;
  Repaint();
}

void GdprManager::OnAnalytics() {
  _analytics = !_analytics;
  Repaint();
}

void GdprManager::OnDone() {
  VTManager* hub = vtManager();
  if (VTDataManager* data = hub ? hub->dataManager.Get() : nullptr) {
    data->SetGdprAds(_ads);
    data->SetGdprAnalytics(_analytics);
  }
  if (hub && hub->mmpManager) hub->mmpManager->SetConsent(_analytics);
  if (panel) panel->SetActive(false);
  // The handler may open the panel again; take it out first.
  std::function<void()> closed = std::move(_onClosed);
  // A moved-from std::function has an unspecified value, so it is cleared explicitly to keep a
  // later OnDone from calling it again.
  _onClosed = nullptr;
  if (closed) closed();
}

void GdprManager::OnPolicy() {
  VTManager* hub = vtManager();
  if (hub && hub->vtConfig) Browser::OpenURL(hub->vtConfig->DATA_PRIVACY_URL);
}

// Buttons, images and labels may each be missing; whatever exists is painted from the working
// copies.
void GdprManager::Repaint() {
  auto paint = [](Button* b, Text* t, bool on) {
    if (b)
      if (Image* i = b->GetComponent<Image>()) i->color = on ? COLOR_ON : COLOR_OFF;
    if (t) t->text = I18nManager::Translate(on ? "settings.on" : "settings.off", on ? "ON" : "OFF");
  };
  paint(bAds.Get(), tAds.Get(), _ads);
  paint(bAnalytics.Get(), tAnalytics.Get(), _analytics);
}
