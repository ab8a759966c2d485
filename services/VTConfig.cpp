/*
 * Binds the configuration's members to their authored names and layers outside settings over them.
 * Environment variables are applied in OnLoaded, and the hub later copies the asset and calls
 * ApplySettings on its copy, so a command-line value wins over the environment, which wins over
 * the asset. The remaining methods are small queries and a prefixed warning.
 */
#include "services/VTConfig.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/core/Log.h"
#include "runtime/platform/DeviceInfo.h"

REGISTER_DATA_ASSET(VTConfig);

void VTNotification::Describe(Fields& f) {
  f("key", key);
  f("title", title);
  f("message", message);
  f("minutes", minutes);
  f("repeats", repeats);
  f("optionAlert", optionAlert);
  f("optionSound", optionSound);
  f("optionBadge", optionBadge);
  f("numberBadge", numberBadge);
}

void VTConfig::Describe(Fields& f) {
  f.Required("gameVtId", gameVtId);
  f.Required("Vibration", Vibration);
  f.Required("VibrationDebugLog", VibrationDebugLog);
  f.Required("SoundEffect", SoundEffect);
  f.Required("SoundMusic", SoundMusic);
  f.Required("NotifAuthorizationAlert", NotifAuthorizationAlert);
  f.Required("NotifAuthorizationBadge", NotifAuthorizationBadge);
  f.Required("NotifAuthorizationSound", NotifAuthorizationSound);
  f("NotificationsAuto", NotificationsAuto);
  // The long form is used where a field must be both present and bounded; Required alone sets no
  // limits.
  f.Field("ABVersion", &ABVersion, FieldOpsOf<int>(), {.required = true, .min = 0, .max = 1e6});
  f("ABForcedSample", ABForcedSample);
  f("ABSamples", ABSamples);
  f.Required("ABDebugLog", ABDebugLog);
  f.Required("RateBoxShow", RateBoxShow);
  f.Required("BannerDisplayOnInit", BannerDisplayOnInit);
  f.Required("BannerDisplayOnInitEditor", BannerDisplayOnInitEditor);
  // The upper bound of 86400 seconds is one day; 0 is accepted and means no minimum gap.
  f.Field("InterstitialInterval", &InterstitialInterval, FieldOpsOf<float>(),
          {.required = true, .min = 0, .max = 86400});
  f("activeLogs", activeLogs);
  f.Required("Name", Name);
  f("socialAppId", socialAppId);
  f("socialClientToken", socialClientToken);
  f("storeAppId", storeAppId);
  f.Required("attributionFirst", attributionFirst);
  f.Required("attributionSecond", attributionSecond);
  f("attributionFirstAppToken", attributionFirstAppToken);
  f("AndroidInterstitial", AndroidInterstitial);
  f("AndroidRewarded", AndroidRewarded);
  f("AndroidBanner", AndroidBanner);
  f("IosInterstitial", IosInterstitial);
  f("IosRewarded", IosRewarded);
  f("IosBanner", IosBanner);
  f("altNetworkAndroidAppId", altNetworkAndroidAppId);
  f("altNetworkIosAppId", altNetworkIosAppId);
  f("altNetworkAndroidInterstitial", altNetworkAndroidInterstitial);
  f("altNetworkAndroidRewarded", altNetworkAndroidRewarded);
  f("altNetworkAndroidBanner", altNetworkAndroidBanner);
  f("altNetworkIosInterstitial", altNetworkIosInterstitial);
  f("altNetworkIosRewarded", altNetworkIosRewarded);
  f("altNetworkIosBanner", altNetworkIosBanner);
  f("mobileAdsAndroidAppId", mobileAdsAndroidAppId);
  f("mobileAdsIosAppId", mobileAdsIosAppId);
  f("SDK_KEY", SDK_KEY);
  f("DATA_PRIVACY_URL", DATA_PRIVACY_URL);
  f("URL_PROD", URL_PROD);
  f("URL_DEV", URL_DEV);
  f.Range("requestConnectTimeout", requestConnectTimeout, 0.1, 600);
  f.Range("requestTimeout", requestTimeout, 0.1, 3600);
  // The limit is in bytes: 64 << 20 is 67108864 (64 MiB), and the default 1 << 20 (1 MiB) lies
  // inside the range.
  f.Range("requestMaxAnswerBytes", requestMaxAnswerBytes, 1024, 64 << 20);
  // Unlike the two timeouts, which start at 0.1, this wait may be 0.
  f.Range("requestQuitWait", requestQuitWait, 0, 30);
  f("reachabilityProbeUrl", reachabilityProbeUrl);
  f("mediationName", mediationName);
}

void VTConfig::OnLoaded() {
  struct Override {
    const char* variable;
    std::string* field;
  };
  // The pointers refer to this object's own strings, so the table is only valid during the call.
  // The three ad unit variables reach the Android fields alone; the Ios ones keep the asset's
  // values.
  const Override overrides[] = {
      {"STARWAKE_SDK_KEY", &SDK_KEY},
      {"STARWAKE_PRIVACY_URL", &DATA_PRIVACY_URL},
      {"STARWAKE_AD_INTERSTITIAL", &AndroidInterstitial},
      {"STARWAKE_AD_REWARDED", &AndroidRewarded},
      {"STARWAKE_AD_BANNER", &AndroidBanner},
      {"STARWAKE_GAME_KEY", &gameVtId},
      {"STARWAKE_ANALYTICS_URL", &URL_PROD},
      {"STARWAKE_ANALYTICS_DEV_URL", &URL_DEV},
      {"STARWAKE_REACHABILITY_PROBE", &reachabilityProbeUrl},
  };
  // getenv returns null only for an unset variable. One that is set but empty still replaces the
  // field, so an empty STARWAKE_ANALYTICS_URL clears URL_PROD.
  for (const Override& o : overrides)
    if (const char* v = std::getenv(o.variable)) *o.field = v;
}

// Only the three names in the table are looked up; any other entry in `settings` is ignored
// without a message. A new command-line setting needs its row here.
void VTConfig::ApplySettings(const std::map<std::string, std::string>& settings) {
  const std::pair<const char*, std::string*> named[] = {
      {"URL_PROD", &URL_PROD},
      {"URL_DEV", &URL_DEV},
      {"reachabilityProbeUrl", &reachabilityProbeUrl},
  };
  // A name missing from the map leaves its field as it was, while a present but empty value
  // overwrites it.
  for (auto& [name, field] : named)
    if (auto it = settings.find(name); it != settings.end()) *field = it->second;
}

// Scans the list on each call, so the hub's clearing of activeLogs takes effect at once: every
// category then answers false.
bool VTConfig::HasLog(VTLogCategory category) const {
  return std::find(activeLogs.begin(), activeLogs.end(), category) != activeLogs.end();
}

std::string VTConfig::deviceKey() const {
  return DeviceInfo::Facts().installId;
}

std::string VTConfig::GetAndroidId() const {
  return DeviceInfo::Facts().appIdentifier;
}

void VTConfig::LogWarning(const std::string& msg) {
  Log::Warning("[Kestrix][CONFIG]" + msg);
}
