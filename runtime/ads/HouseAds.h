// HouseAds: the desktop's ad presenter. It owns the three house advertisement panels (authored
// templates: the full-screen interstitial, the rewarded card, the bottom banner strip), tells
// the ad-mediation layer how its network behaves (load time, fill rate) and shows the panels
// when the layer asks. Register it by placing it in the scene; it registers itself with the
// current runtime's layer on creation.
#pragma once

#include <string>

#include "runtime/ads/AdDebugPanel.h"
#include "runtime/ads/AdPresenter.h"
#include "runtime/ads/HouseAdPanel.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class HouseAds : public Component, public AdPresenter {
  COMPONENT(HouseAds)

 public:
  /// The panels (authored, each may be empty: that format then never displays).
  Ref<HouseAdPanel> interstitial;
  Ref<HouseAdPanel> rewarded;
  Ref<HouseAdPanel> banner;
  /// The layer's debugging screen (authored, may be empty: the state is then only logged).
  Ref<AdDebugPanel> debugger;
  /// Name written into every ad's information.
  std::string networkName = "House";
  /// Real seconds a load takes, and the chance in [0, 1] that it fills.
  float loadSeconds = 1.5f;
  float fillRate = 0.9f;
  /// Real seconds before a banner that failed to load tries again.
  float bannerRetrySeconds = 5;
  /// Real seconds before a full-screen ad's close button appears.
  float closeDelaySeconds = 3;
  /// Real seconds a rewarded ad must run to grant its reward.
  float rewardSeconds = 5;
  /// Real seconds after which an unattended run closes a full-screen ad by itself.
  float displaySeconds = 6;
  /// The start-up record's consent-dialog state (1: the consent dialog applies).
  int consentDialogState = 1;
  /// What the rewarded card grants.
  std::string rewardLabel = "Coins";
  int rewardAmount = 50;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;

  // AdPresenter.
  AdNetworkSettings NetworkSettings() const override;
  bool PresentFullScreen(AdFormat format, const AdInfo& info, AdShowHandlers handlers) override;
  bool IsPresenting() const override;
  void SetBannerVisible(bool visible, const AdInfo& info, std::function<void()> clicked) override;
  bool PresentDebugger(const std::string& text) override;

  /// The panel showing a full-screen ad now, or nullptr.
  HouseAdPanel* openPanel() const;
};
