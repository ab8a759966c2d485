// AdTypes: the values the ad-mediation layer hands to its callers — ad information, errors,
// rewards, the start-up configuration record — and the per-format callback set.
#pragma once

#include <string>

#include "runtime/ui/UIEvent.h"

enum class AdFormat { Interstitial, Rewarded, Banner };

/// The format's name as the layer writes it ("INTER", "REWARDED", "BANNER").
const char* ToString(AdFormat format);

/// What the network says about one ad.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  std::string networkPlacement;
  std::string placement;
  std::string creativeIdentifier;
  /// Revenue of the impression in the network's currency; house ads earn 0.
  double revenue = 0;
};

/// Why a load or a display failed.
struct AdErrorInfo {
  int code = 0;
  std::string message;
};

/// Error codes the layer reports.
namespace AdErrorCode {
constexpr int NO_FILL = 204;
constexpr int NOT_INITIALIZED = -5;
constexpr int NOT_READY = -23;
constexpr int NO_PRESENTER = -24;
constexpr int FORCED = -1;
}  // namespace AdErrorCode

/// What a rewarded ad grants.
struct AdReward {
  std::string label;
  int amount = 0;
};

/// The record handed to the start-up callback.
struct SdkConfiguration {
  /// Whether a consent dialog applies to this user: 0 unknown, 1 applies, 2 does not apply.
  int consentDialogState = 0;
  /// Two-letter country of the user, upper case; empty when unknown.
  std::string countryCode;
};

enum class BannerPosition { TopCenter, BottomCenter };

/// The callbacks of one ad format, each with the ad unit identifier first.
struct AdFormatEvents {
  UIEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
  UIEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
  UIEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
  UIEvent<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  UIEvent<const std::string&, const AdInfo&> OnAdHiddenEvent;
  UIEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
  UIEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
  /// Rewarded ads only.
  UIEvent<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};
