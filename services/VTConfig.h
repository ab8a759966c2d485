// VTConfig: the services kit's authored configuration (assets/Config/VTConfig.json), one per
// game. The code reads it and never writes the asset: the hub works on its own copy, whose debug
// switches it clears outside development builds. Addresses, the SDK key and the ad unit
// identifiers are settings: the asset's values, overridden by environment variables when set.
// The switches, numbers and names must be given; a missing one stops loading with its path.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

/// The kit's verbose log categories.
enum class VTLogCategory { Resources = 1, Requests = 2, Ads = 4 };
ENUM_NAMES(VTLogCategory, {"Resources", 1}, {"Requests", 2}, {"Ads", 4});

/// One local notification to schedule.
struct VTNotification {
  std::string key, title, message;
  int minutes = 0;
  bool repeats = false;
  bool optionAlert = false;
  bool optionSound = false;
  bool optionBadge = false;
  int numberBadge = 0;
  void Describe(Fields& f);
};

class VTConfig : public DataAsset {
  DATA_ASSET(VTConfig)

 public:
  /// The kit's version, shown in the settings panel.
  static inline const std::string VERSION = "1.33.2";

  std::string gameVtId;
  bool Vibration = false;
  bool VibrationDebugLog = false;
  bool SoundEffect = false;
  bool SoundMusic = false;
  bool NotifAuthorizationAlert = true;
  bool NotifAuthorizationBadge = true;
  bool NotifAuthorizationSound = true;
  std::vector<VTNotification> NotificationsAuto;
  int ABVersion = 1;
  std::string ABForcedSample;
  std::vector<std::string> ABSamples;
  bool ABDebugLog = true;
  bool RateBoxShow = false;
  bool BannerDisplayOnInit = true;
  bool BannerDisplayOnInitEditor = true;
  /// Minimum seconds between interstitials.
  float InterstitialInterval = 20;
  std::vector<VTLogCategory> activeLogs;
  std::string Name;
  /// The social network's application id and client token, and the store's application id.
  std::string socialAppId, socialClientToken, storeAppId;
  /// Which attribution services the attribution hub starts, and the first one's token.
  bool attributionFirst = true;
  bool attributionSecond = true;
  std::string attributionFirstAppToken;
  /// Ad unit identifiers of this platform and of the other mobile platform.
  std::string AndroidInterstitial, AndroidRewarded, AndroidBanner;
  std::string IosInterstitial, IosRewarded, IosBanner;
  /// A second ad network's application and unit identifiers, and a mobile-ads application id
  /// per platform: carried, used by nothing here.
  std::string altNetworkAndroidAppId, altNetworkIosAppId;
  std::string altNetworkAndroidInterstitial, altNetworkAndroidRewarded, altNetworkAndroidBanner;
  std::string altNetworkIosInterstitial, altNetworkIosRewarded, altNetworkIosBanner;
  std::string mobileAdsAndroidAppId, mobileAdsIosAppId;
  /// The ad-mediation SDK key (secret: never logged). $STARWAKE_SDK_KEY overrides it.
  std::string SDK_KEY;
  /// The privacy-policy page. $STARWAKE_PRIVACY_URL overrides it.
  std::string DATA_PRIVACY_URL;
  /// Base address of the analytics web service, ending in "/v" (the interface version follows).
  /// Empty: nothing is sent. $STARWAKE_ANALYTICS_URL and --analytics-url override it.
  std::string URL_PROD;
  /// Base address of a local development server, likewise. $STARWAKE_ANALYTICS_DEV_URL.
  std::string URL_DEV;
  /// Seconds a request may take to connect, and in all.
  float requestConnectTimeout = 5;
  float requestTimeout = 15;
  /// Largest answer body a request keeps, in bytes.
  int requestMaxAnswerBytes = 1 << 20;
  /// Real seconds the quit waits for the last session post.
  float requestQuitWait = 2;
  /// An http(s) address whose answer says the network is reachable; empty: ask the system.
  /// $STARWAKE_REACHABILITY_PROBE overrides it.
  std::string reachabilityProbeUrl;
  /// Upper-case name of the ad-mediation service, as analytics reports it.
  std::string mediationName = "HOUSE";

  void Describe(Fields& f) override;
  /// Applies the environment's overrides of the settings.
  void OnLoaded() override;
  /// Applies named settings given on the command line ("URL_PROD"), over the environment's.
  void ApplySettings(const std::map<std::string, std::string>& settings);

  /// Whether `category` logs verbosely.
  bool HasLog(VTLogCategory category) const;
  /// The platform's unique device identifier (the installation identifier).
  std::string deviceKey() const;
  /// The application's package identifier.
  std::string GetAndroidId() const;
  /// Writes "[Kestrix][CONFIG]" followed directly by `msg` to the log as a warning.
  static void LogWarning(const std::string& msg);
};
