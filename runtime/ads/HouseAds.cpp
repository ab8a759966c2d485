/*
 * Connects the authored panels to the ad-mediation layer. The component registers itself as
 * presenter when created and withdraws when destroyed; in between, the layer asks it for network
 * settings and for ads to show. Full-screen requests are matched to a panel by format and refused
 * while another one is open, whereas the banner is switched separately.
 */
#include "runtime/ads/HouseAds.h"

#include "runtime/ads/AdMediation.h"

REGISTER_COMPONENT(HouseAds, -30);

void HouseAds::Describe(Fields& f) {
  f("interstitial", interstitial);
  f("rewarded", rewarded);
  f("banner", banner);
  f("debugger", debugger);
  f("networkName", networkName);
  f("loadSeconds", loadSeconds);
  f("fillRate", fillRate);
  f("bannerRetrySeconds", bannerRetrySeconds);
  f("closeDelaySeconds", closeDelaySeconds);
  f("rewardSeconds", rewardSeconds);
  f("displaySeconds", displaySeconds);
  f("consentDialogState", consentDialogState);
  f("rewardLabel", rewardLabel);
  f("rewardAmount", rewardAmount);
}

void HouseAds::OnCreate() {
  if (AdMediation* layer = AdMediation::current()) layer->SetPresenter(this);
}

void HouseAds::OnDestroy() {
  AdMediation* layer = AdMediation::current();
  // The layer keeps a plain pointer, so it must be cleared before this object goes; a different
  // presenter registered since then is left alone.
  if (layer && layer->presenter() == this) layer->SetPresenter(nullptr);
}

AdNetworkSettings HouseAds::NetworkSettings() const {
  AdNetworkSettings s;
  s.networkName = networkName;
  s.loadSeconds = loadSeconds;
  s.fillRate = fillRate;
  s.bannerRetrySeconds = bannerRetrySeconds;
  s.consentDialogState = consentDialogState;
  s.reward = {rewardLabel, rewardAmount};
  return s;
}

bool HouseAds::PresentFullScreen(AdFormat format, const AdInfo&, AdShowHandlers handlers) {
  HouseAdPanel* panel = format == AdFormat::Interstitial ? interstitial.Get()
                        : format == AdFormat::Rewarded   ? rewarded.Get()
                                                         : nullptr;
  // Refusing before the handlers are moved into a panel means none of them runs after a false
  // result.
  if (!panel || IsPresenting()) return false;
  AdMediation* layer = AdMediation::current();
  bool autoClose = layer && layer->autoClose();
  // A negative time turns the panel's reward timer off.
  float reward = format == AdFormat::Rewarded ? rewardSeconds : -1;
  // An unattended rewarded ad runs to its reward before it closes itself.
  float display =
      format == AdFormat::Rewarded ? std::max(displaySeconds, rewardSeconds) : displaySeconds;
  // With the defaults of 6 and 5 a rewarded ad displays for 6 seconds; a rewardSeconds of 8 would
  // stretch that to 8.
  panel->Open(std::move(handlers), closeDelaySeconds, reward, autoClose, display);
  return true;
}

bool HouseAds::IsPresenting() const {
  return openPanel() != nullptr;
}

// The banner is left out, so a visible strip doesn't block a full-screen ad.
HouseAdPanel* HouseAds::openPanel() const {
  if (interstitial && interstitial->isOpen()) return interstitial.Get();
  if (rewarded && rewarded->isOpen()) return rewarded.Get();
  return nullptr;
}

void HouseAds::SetBannerVisible(bool visible, const AdInfo&, std::function<void()> clicked) {
  if (!banner) return;
  if (visible)
    banner->OpenBanner(std::move(clicked));
  else
    banner->Close();
}

bool HouseAds::PresentDebugger(const std::string& text) {
  if (!debugger) return false;
  debugger->Open(text);
  return true;
}
