// AdsManager: paced full-screen advertisements between runs. This build shows none: every
// request completes at once and its continuation runs, so the game's flow is the same.
#pragma once

#include <functional>

#include "services/BaseManager.h"

class AdsManager : public BaseManager {
  COMPONENT(AdsManager)

 public:
  /// Asks for an interstitial; `action` runs when it closes, or at once when none is shown
  /// (then returns false). A negative `delai` asks at once with no waiting overlay.
  bool ShowInterstitial(std::function<void()> action, float delai, bool force);
  /// Whether an interstitial or rewarded advertisement is on screen.
  bool IsInterstitialOrRewardedVisible() const { return false; }
  /// Interstitial requests answered so far.
  int interstitialRequests() const { return _requests; }

 private:
  int _requests = 0;
};
