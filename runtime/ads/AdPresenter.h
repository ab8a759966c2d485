// AdPresenter: what puts ads on the screen for the ad-mediation layer. The desktop's presenter
// shows house advertisements from assets/ (HouseAds); tests use small fakes.
#pragma once

#include <functional>
#include <string>

#include "runtime/ads/AdTypes.h"

/// What a presenter reports about one full-screen ad it shows.
struct AdShowHandlers {
  /// The player tapped the ad's call to action.
  std::function<void()> clicked;
  /// The rewarded ad ran long enough to grant its reward.
  std::function<void()> rewarded;
  /// The ad left the screen; nothing is reported after this.
  std::function<void()> hidden;
};

/// How the network behaves, from the presenter's authored settings.
struct AdNetworkSettings {
  std::string networkName = "House";
  /// Real seconds a load takes.
  float loadSeconds = 1;
  /// Chance in [0, 1] that a load fills.
  float fillRate = 1;
  /// Real seconds before a banner that failed to load tries again.
  float bannerRetrySeconds = 5;
  /// The start-up record's consent-dialog state (1: the dialog applies).
  int consentDialogState = 1;
  /// What a rewarded ad grants.
  AdReward reward{"Coins", 50};
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// The network's behaviour.
  virtual AdNetworkSettings NetworkSettings() const = 0;
  /// Puts a full-screen ad of `format` on the screen; false when it cannot (nothing shown, no
  /// handler will run). `handlers` report what happens until it is hidden.
  virtual bool PresentFullScreen(AdFormat format, const AdInfo& info, AdShowHandlers handlers) = 0;
  /// Whether a full-screen ad is on the screen.
  virtual bool IsPresenting() const = 0;
  /// Shows or hides the loaded banner; `clicked` runs when the player taps it.
  virtual void SetBannerVisible(bool visible, const AdInfo& info,
                                std::function<void()> clicked) = 0;
  /// Shows the layer's debugging screen with `text` (one fact a line); false when the presenter
  /// has none.
  virtual bool PresentDebugger(const std::string& /*text*/) { return false; }
};
