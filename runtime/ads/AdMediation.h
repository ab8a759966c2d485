// AdMediation: the game's own ad-mediation layer, one per runtime. It offers the usual SDK
// operations — start-up with a configuration record, consent flags, a banner, interstitials and
// rewarded ads with load / ready / show — and raises the per-format callbacks. Ads come from
// the presenter registered with it (house advertisements on the desktop): a load takes the
// presenter's authored time in real seconds and fills with its authored rate, drawn from the
// layer's own generator (seeded from the runtime's seed, so game draws are untouched).
//
// Callbacks run on the main thread: load results during the frame's update-after phase, display
// callbacks inside the show call, click, reward and hidden callbacks when the presenter reports
// them. The SDK key is kept but never written to the log.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "runtime/ads/AdPresenter.h"
#include "runtime/ads/AdTypes.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"

class AdMediation : public RuntimeModule {
 public:
  /// Length of a well-formed SDK key, from the URL-safe alphabet.
  static constexpr size_t SDK_KEY_LENGTH = 86;

  explicit AdMediation(const RuntimeOptions& options);
  /// The current runtime's layer, or nullptr.
  static AdMediation* current();

  // ---- Start-up -------------------------------------------------------------------------------
  /// Called once the layer has started (the frame after InitializeSdk).
  void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> callback);
  /// Keeps the SDK key (never logged); a non-empty key that is not 86 URL-safe characters is
  /// reported once, without its value.
  void SetSdkKey(const std::string& key);
  /// The user identifier ads are requested for.
  void SetUserId(const std::string& id) { _userId = id; }
  /// Logs what the layer does, under "[AdMediation]".
  void SetVerboseLogging(bool on) { _verbose = on; }
  bool verbose() const { return _verbose; }
  /// Starts the layer; the start-up callback follows on the next frame.
  void InitializeSdk();
  bool IsInitialized() const { return _initialized; }
  /// The record given to the start-up callback.
  const SdkConfiguration& GetSdkConfiguration() const { return _config; }
  /// Whether `key` is 86 characters of letters, digits, "-" and "_".
  static bool IsWellFormedSdkKey(const std::string& key);

  // ---- Consent --------------------------------------------------------------------------------
  void SetHasUserConsent(bool consent);
  bool HasUserConsent() const { return _hasUserConsent; }
  void SetIsAgeRestrictedUser(bool restricted) { _ageRestricted = restricted; }
  bool IsAgeRestrictedUser() const { return _ageRestricted; }

  // ---- Banner ---------------------------------------------------------------------------------
  /// Creates the banner of `unitId` (hidden) and starts loading it; failed loads retry by
  /// themselves after the network's retry time.
  void CreateBanner(const std::string& unitId, BannerPosition position);
  void SetBannerPlacement(const std::string& unitId, const std::string& placement);
  void ShowBanner(const std::string& unitId);
  void HideBanner(const std::string& unitId);
  /// Whether the banner of `unitId` is asked to show (it appears once loaded).
  bool IsBannerShown(const std::string& unitId) const;
  BannerPosition BannerPositionOf(const std::string& unitId) const;

  // ---- Interstitials and rewarded ads -----------------------------------------------------------
  void LoadInterstitial(const std::string& unitId) { Load(AdFormat::Interstitial, unitId); }
  bool IsInterstitialReady(const std::string& unitId) const { return IsReady(unitId); }
  void ShowInterstitial(const std::string& unitId, const std::string& placement = "") {
    Show(AdFormat::Interstitial, unitId, placement);
  }
  void LoadRewardedAd(const std::string& unitId) { Load(AdFormat::Rewarded, unitId); }
  bool IsRewardedAdReady(const std::string& unitId) const { return IsReady(unitId); }
  void ShowRewardedAd(const std::string& unitId, const std::string& placement = "") {
    Show(AdFormat::Rewarded, unitId, placement);
  }

  /// The callbacks of each format.
  AdFormatEvents& Interstitial() { return _events[0]; }
  AdFormatEvents& Rewarded() { return _events[1]; }
  AdFormatEvents& Banner() { return _events[2]; }
  AdFormatEvents& EventsOf(AdFormat format) { return _events[static_cast<int>(format)]; }

  /// Writes the layer's state (units, consent, presenter) to the log: the debugging view.
  void ShowMediationDebugger();

  // ---- Presenter and test controls -------------------------------------------------------------
  /// The presenter ads are shown through (null: loads fail, shows fail). Not owned.
  void SetPresenter(AdPresenter* presenter);
  AdPresenter* presenter() const { return _presenter; }
  /// Whether shown full-screen ads close by themselves after their display time; on by default
  /// in headless runs, so unattended runs keep going.
  void SetAutoClose(bool on) { _autoClose = on; }
  bool autoClose() const { return _autoClose; }
  /// Forces every later load to fill (true) or fail (false); empty goes back to the fill rate.
  void ForceLoadResult(std::optional<bool> fill) { _forcedFill = fill; }
  /// Makes the next show of a ready full-screen ad fail to display.
  void FailNextDisplay() { _failNextDisplay = true; }

  // RuntimeModule: advances loads in real time.
  void AfterUpdate() override;

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  struct Unit {
    AdFormat format = AdFormat::Interstitial;
    UnitState state = UnitState::Idle;
    float loadLeft = 0;    // real seconds until the load answers
    float retryLeft = -1;  // banners: real seconds until a failed load retries
    bool bannerShown = false;
    BannerPosition position = BannerPosition::BottomCenter;
    std::string placement;
  };

  void Load(AdFormat format, const std::string& unitId);
  bool IsReady(const std::string& unitId) const;
  void Show(AdFormat format, const std::string& unitId, const std::string& placement);
  void FailDisplay(AdFormat format, const std::string& unitId, const AdErrorInfo& error);
  void Advance(const std::string& unitId, Unit& unit, float dt);
  void FinishLoad(const std::string& unitId, Unit& unit);
  void OnHidden(AdFormat format, const std::string& unitId);
  void RefreshBanner(const std::string& unitId, Unit& unit);
  void Started();
  AdInfo InfoOf(const std::string& unitId, const Unit& unit) const;
  void Verbose(const std::string& line) const;

  std::function<void(const SdkConfiguration&)> _onInitialized;
  std::string _sdkKey;
  std::string _userId;
  SdkConfiguration _config;
  AdFormatEvents _events[3];
  std::map<std::string, Unit> _units;
  AdPresenter* _presenter = nullptr;
  RandomState _random;
  std::optional<bool> _forcedFill;
  bool _failNextDisplay = false;
  bool _initializing = false;
  bool _initialized = false;
  bool _verbose = false;
  bool _hasUserConsent = false;
  bool _ageRestricted = false;
  bool _autoClose = false;
};
