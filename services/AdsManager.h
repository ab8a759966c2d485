// AdsManager: the game's advertisements through the ad-mediation layer — full-screen
// interstitials between runs, paced by a minimum interval; rewarded ads with a continuation
// told whether the reward was earned; a banner at the bottom of the screen. It starts the layer
// and, with it, the attribution services; passes the player's consent on; freezes game time and
// pauses the music while a full-screen ad is up; and reports shows, clicks and revenues to
// analytics and the kit's data store.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "runtime/ads/AdTypes.h"
#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class AdMediation;
class Image;
class UIShape;

class AdsManager : public BaseManager {
  COMPONENT(AdsManager)

 public:
  /// Placement name of the banner.
  static inline const std::string BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
  /// Seconds before a failed load is tried again.
  static constexpr float LOAD_RETRY_SECONDS = 2;
  /// Degrees per second of scaled time the waiting overlay's spinner turns.
  static constexpr float LOADER_DEGREES_PER_SECOND = -270;

  /// Overlay shown while a delayed interstitial waits, and its spinner (authored).
  Ref<Image> iInterstitial;
  Ref<UIShape> iLoader;
  /// The banner area, shown exactly while the banner is (authored).
  Ref<Image> iBanner;
  /// Replaces the configured interval when 0 or more; -1 on creation.
  float delayInterstitialOverride = -1;
  /// Continuations of the pending rewarded ad and interstitial.
  std::function<void(bool)> aRewarded;
  std::function<void()> aInterstitial;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnUpdate() override;

  /// Asks for an interstitial; `action` runs when it closes, or at once when none shows (then
  /// returns false). With `delai` >= 0 the waiting overlay shows and the ad follows after
  /// `delai` real seconds; `force` ignores the interval.
  bool ShowInterstitial(std::function<void()> action, float delai, bool force);
  /// Asks for a rewarded ad; `action(true)` runs after one that granted its reward closes,
  /// `action(false)` after one that did not, or at once when none is ready (then returns false).
  bool ShowRewarded(std::function<void(bool)> action);
  /// Whether an interstitial may show now.
  bool IsInterstitial(bool force) const;
  /// Whether a rewarded ad is set up and ready.
  bool IsRewardBasedVideo() const;
  /// Whether a full-screen ad is on screen.
  bool IsInterstitialOrRewardedVisible() const { return _interstitialVisible || _rewardedVisible; }
  bool interstitialVisible() const { return _interstitialVisible; }
  bool rewardedVisible() const { return _rewardedVisible; }
  /// delayInterstitialOverride when 0 or more, else the configured interval.
  float GetInterstitialDelay() const;
  /// Seconds left before the next interstitial may show.
  float delayInterstitial() const { return static_cast<float>(_delayInterstitial); }
  /// Whether a request may be answered with an ad (false until the first one is refused).
  bool canDisplayInterstitial() const { return _canDisplayInterstitial; }
  /// Hides or shows the banner.
  void HideBanner(bool hide);
  /// Whether the banner is asked to show.
  bool bannerShown() const { return _isEnableBanner && !_bannerHide; }
  /// Opens the consent panel, or the privacy page where the consent dialog does not apply.
  void DisplayGDPR();

  /// Start-up steps: consent to the layer, then the formats.
  void InitConsent();
  void InitAds();
  void InitConsentAndAds();
  /// The layer has started with `config`.
  void OnSdkInitializedEvent(const SdkConfiguration& config);
  void LoadInterstitial();
  void LoadRewardedAd();

  std::string GetInterstitialKey() const;
  std::string GetRewardedKey() const;
  std::string GetBannerKey() const;

 private:
  void StartSdk(AdMediation& layer);
  void SetUpBanner(AdMediation& layer);
  void SetUpInterstitial(AdMediation& layer);
  void SetUpRewarded(AdMediation& layer);
  void _ShowInterstitial();
  void FreezeTime();
  void RestoreTime();
  void PauseMusic();
  void ResumeMusic();
  void AddRevenue(AdFormat format, const std::string& adUnitId, const AdInfo& info);
  void LoadLater(void (AdsManager::*load)());
  void SetShown(Image* image, bool shown);

  // Interstitial callbacks.
  void OnInterstitialDisplayed(const std::string&, const AdInfo&);
  void OnInterstitialHidden(const std::string&, const AdInfo&);
  // Rewarded callbacks.
  void OnRewardedDisplayed(const std::string&, const AdInfo&);
  void OnRewardedHidden(const std::string&, const AdInfo&);

  bool _rewardedVisible = false;
  bool _interstitialVisible = false;
  bool _finishRewarded = false;
  // Kept in double precision so that frame steps add up exactly enough to end on time.
  double _delayInterstitial = 0;
  bool _isEnableRewarded = false;
  bool _isEnableInterstitial = false;
  bool _isEnableBanner = false;
  bool _bannerHide = true;
  bool _hasDataPrivacy = false;
  bool _canDisplayInterstitial = false;
  SdkConfiguration _sdkConfiguration;
  float _onDisplayTimeScale = 1;
  std::map<std::string, double> _tooSmallRevenuesBF;
  uint32_t _pendingShow = 0;
};
