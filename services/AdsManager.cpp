/*
 * Runs the ad formats as a cycle of requests and layer callbacks. Creation starts attribution and
 * then the layer, whose start event passes the consent on before the formats that have a key are
 * set up. From then on a full-screen ad goes from loaded to displayed to hidden, and the hidden
 * callback restores time and music, loads the next ad and runs the caller's continuation. Requests
 * are judged by flags set during set-up, by the countdown that OnUpdate runs and by the layer's
 * readiness.
 */
#include "services/AdsManager.h"

#include <nlohmann/json.hpp>
#include "foundation/VTBehaviour.h"
#include "runtime/ads/AdMediation.h"

#include "runtime/core/RunSummary.h"
#include "runtime/core/Time.h"
#include "runtime/platform/Browser.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UIShape.h"
#include "services/AnalyticsManager.h"
#include "services/GdprManager.h"
#include "services/MmpManager.h"
#include "services/RateManager.h"
#include "services/SoundManager.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(AdsManager, -10);

namespace {
const VTConfig* Config() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->vtConfig : nullptr;
}
AnalyticsManager* Analytics() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->analyticsManager.Get() : nullptr;
}
VTDataManager* Data() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->dataManager.Get() : nullptr;
}
}  // namespace

void AdsManager::Describe(Fields& f) {
  f("iInterstitial", iInterstitial);
  f("iLoader", iLoader);
  f("iBanner", iBanner);
}

std::string AdsManager::GetInterstitialKey() const {
  const VTConfig* c = Config();
  return c ? c->AndroidInterstitial : "";
}
std::string AdsManager::GetRewardedKey() const {
  const VTConfig* c = Config();
  return c ? c->AndroidRewarded : "";
}
std::string AdsManager::GetBannerKey() const {
  const VTConfig* c = Config();
  return c ? c->AndroidBanner : "";
}

// An override of 0 counts as set and removes the wait; without a configuration the interval is 20
// seconds.
float AdsManager::GetInterstitialDelay() const {
  if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
  const VTConfig* c = Config();
  return c ? c->InterstitialInterval : 20;
}

// Acts on a change of state alone, so repeated calls do not activate the object again; an
// unassigned image is skipped.
void AdsManager::SetShown(Image* image, bool shown) {
  if (image && image->gameObject().activeSelf() != shown) image->gameObject().SetActive(shown);
}

void AdsManager::OnCreate() {
  BaseManager::OnCreate();
  // The run's summary tells how many full-screen ads showed (unattended runs go through them).
  RunSummary::AddProvider([] {
    AnalyticsManager* a = Analytics();
    if (!a) return;
    // Indexing adds a missing counter at zero, so a kind of ad that did not show is reported as 0.
    std::map<std::string, int>& e = a->GetSession().events;
    RunSummary::SetJson(
        "ads", Json{{"interstitials", e["interstitial_show"]}, {"rewarded", e["rewarded_show"]}});
  });
  // Hidden before the key check, so the overlay and banner area do not stay up when ads are not
  // configured.
  SetShown(iBanner.Get(), false);
  SetShown(iInterstitial.Get(), false);
  if (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty()) {
    VTConfig::LogWarning("[Ads] not init");
    return;
  }
  VTManager* hub = vtManager();
  if (hub && hub->mmpManager) hub->mmpManager->Init();
  if (AdMediation* layer = AdMediation::current()) StartSdk(*layer);
}

void AdsManager::StartSdk(AdMediation& layer) {
  Ref<AdsManager> self(this);
  // Registered before InitializeSdk, so the event finds its handler however soon it comes. The
  // reference is tested because the component may be gone by then.
  layer.SetSdkInitializedCallback([self](const SdkConfiguration& config) {
    if (self) self->OnSdkInitializedEvent(config);
  });
  const VTConfig* c = Config();
  layer.SetSdkKey(c ? c->SDK_KEY : "");
  layer.SetUserId(c ? c->deviceKey() : "");
  layer.SetVerboseLogging(c && c->HasLog(VTLogCategory::Ads));
  layer.InitializeSdk();
}

void AdsManager::OnSdkInitializedEvent(const SdkConfiguration& config) {
  _sdkConfiguration = config;
  // Makes DisplayGDPR open the consent panel instead of the privacy page.
  if (config.consentDialogState == 1) _hasDataPrivacy = true;
  InitConsentAndAds();
}

void AdsManager::InitConsentAndAds() {
  // Consent goes first so that the layer has it before InitAds asks for the first ads.
  InitConsent();
  InitAds();
}

void AdsManager::InitConsent() {
  AdMediation* layer = AdMediation::current();
  if (!layer) return;
  VTDataManager* data = Data();
  layer->SetHasUserConsent(data ? data->GetGdprAds() : true);
  layer->SetIsAgeRestrictedUser(false);
}

void AdsManager::InitAds() {
  VTDataManager* data = Data();
  _tooSmallRevenuesBF = data ? data->GetBluefenRevenue() : std::map<std::string, double>{};
  AdMediation* layer = AdMediation::current();
  if (!layer) return;
  if (!GetBannerKey().empty()) SetUpBanner(*layer);
  if (!GetInterstitialKey().empty()) SetUpInterstitial(*layer);
  if (!GetRewardedKey().empty()) SetUpRewarded(*layer);
}

void AdsManager::SetUpBanner(AdMediation& layer) {
  // Set before the end of this method, where HideBanner refuses to work without it.
  _isEnableBanner = true;
  std::string key = GetBannerKey();
  layer.CreateBanner(key, BannerPosition::BottomCenter);
  layer.SetBannerPlacement(key, BANNER_PLACEMENT);
  AdFormatEvents& e = layer.Banner();
  Ref<AdsManager> self(this);
  e.OnAdClickedEvent.AddListener(
      [](const std::string&, const AdInfo&) {
        if (AnalyticsManager* a = Analytics()) a->BannerClick();
      },
      this);
  e.OnAdLoadedEvent.AddListener(
      [](const std::string&, const AdInfo&) {
        if (AnalyticsManager* a = Analytics()) a->BannerShow();
      },
      this);
  e.OnAdRevenuePaidEvent.AddListener(
      [self](const std::string& id, const AdInfo& info) {
        if (self) self->AddRevenue(AdFormat::Banner, id, info);
      },
      this);
  const VTConfig* c = Config();
  if (c && c->BannerDisplayOnInit) HideBanner(false);
}

void AdsManager::SetUpInterstitial(AdMediation& layer) {
  _isEnableInterstitial = true;
  // The countdown starts full: an unforced interstitial has to wait one whole interval after
  // set-up.
  _delayInterstitial = GetInterstitialDelay();
  AdFormatEvents& e = layer.Interstitial();
  Ref<AdsManager> self(this);
  e.OnAdLoadFailedEvent.AddListener(
      [self](const std::string&, const AdErrorInfo&) {
        if (self) self->LoadLater(&AdsManager::LoadInterstitial);
      },
      this);
  e.OnAdDisplayFailedEvent.AddListener(
      [self](const std::string&, const AdErrorInfo&, const AdInfo&) {
        if (!self) return;
        // The ad never showed: take down what the request put up, so the music is not left off.
        self->SetShown(self->iInterstitial.Get(), false);
        self->ResumeMusic();
        self->LoadInterstitial();
      },
      this);
  e.OnAdDisplayedEvent.AddListener(this, &AdsManager::OnInterstitialDisplayed);
  e.OnAdClickedEvent.AddListener(
      [](const std::string&, const AdInfo&) {
        if (AnalyticsManager* a = Analytics()) a->InterstitialClick();
      },
      this);
  e.OnAdHiddenEvent.AddListener(this, &AdsManager::OnInterstitialHidden);
  e.OnAdRevenuePaidEvent.AddListener(
      [self](const std::string& id, const AdInfo& info) {
        if (self) self->AddRevenue(AdFormat::Interstitial, id, info);
      },
      this);
  // The first load follows the listeners, so its failure already has a handler that tries again.
  LoadInterstitial();
}

void AdsManager::SetUpRewarded(AdMediation& layer) {
  _isEnableRewarded = true;
  AdFormatEvents& e = layer.Rewarded();
  Ref<AdsManager> self(this);
  e.OnAdReceivedRewardEvent.AddListener(
      [self](const std::string&, const AdReward&, const AdInfo&) {
        // Just notes the reward: the continuation waits for OnRewardedHidden, when game time and
        // music are back.
        if (self) self->_finishRewarded = true;
      },
      this);
  e.OnAdHiddenEvent.AddListener(this, &AdsManager::OnRewardedHidden);
  e.OnAdLoadFailedEvent.AddListener(
      [self](const std::string&, const AdErrorInfo&) {
        if (self) self->LoadLater(&AdsManager::LoadRewardedAd);
      },
      this);
  e.OnAdDisplayFailedEvent.AddListener(
      [self](const std::string&, const AdErrorInfo&, const AdInfo&) {
        if (!self) return;
        self->ResumeMusic();
        self->LoadRewardedAd();
      },
      this);
  e.OnAdDisplayedEvent.AddListener(this, &AdsManager::OnRewardedDisplayed);
  e.OnAdClickedEvent.AddListener(
      [](const std::string&, const AdInfo&) {
        if (AnalyticsManager* a = Analytics()) a->RewardedClick();
      },
      this);
  e.OnAdRevenuePaidEvent.AddListener(
      [self](const std::string& id, const AdInfo& info) {
        if (self) self->AddRevenue(AdFormat::Rewarded, id, info);
      },
      this);
  LoadRewardedAd();
}

void AdsManager::OnInterstitialDisplayed(const std::string&, const AdInfo&) {
  // Also read by AnalyticsManager::OnUpdate, which counts frames apart while a full-screen ad is
  // up.
  _interstitialVisible = true;
  FreezeTime();
  if (AnalyticsManager* a = Analytics()) a->InterstitialShow();
  if (VTDataManager* data = Data()) data->IncrementInterstitialsNb();
}

// Time, music and overlay are put back before the continuation runs, so it starts from the normal
// game state.
void AdsManager::OnInterstitialHidden(const std::string&, const AdInfo&) {
  _interstitialVisible = false;
  RestoreTime();
  LoadInterstitial();
  ResumeMusic();
  SetShown(iInterstitial.Get(), false);
  // Moved out and cleared before the call: a continuation that asks for another interstitial can
  // then store its own without having it wiped.
  std::function<void()> action = std::move(aInterstitial);
  aInterstitial = nullptr;
  if (action) action();
  // The interval counts from the closing of the ad, whatever OnUpdate counted off meanwhile: with
  // 20 seconds, the next unforced ad can come 20 real seconds from now.
  _delayInterstitial = GetInterstitialDelay();
}

void AdsManager::OnRewardedDisplayed(const std::string&, const AdInfo&) {
  _rewardedVisible = true;
  FreezeTime();
  if (AnalyticsManager* a = Analytics()) a->RewardedShow();
  if (VTDataManager* data = Data()) data->IncrementRewardedsNb();
}

// Closes a rewarded ad much as OnInterstitialHidden does an interstitial, but leaves the
// interstitial countdown alone. The flag from the reward event decides what the caller is told.
void AdsManager::OnRewardedHidden(const std::string&, const AdInfo&) {
  _rewardedVisible = false;
  RestoreTime();
  LoadRewardedAd();
  ResumeMusic();
  std::function<void(bool)> action = std::move(aRewarded);
  aRewarded = nullptr;
  if (action) action(_finishRewarded);
}

void AdsManager::FreezeTime() {
  // Has to be paired with RestoreTime: a scale of 0.5 comes back as 0.5, but a second freeze
  // before the restore would save 0 and leave the game stopped.
  _onDisplayTimeScale = Time::timeScale();
  Time::SetTimeScale(0);
}

void AdsManager::RestoreTime() {
  Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::PauseMusic() {
  VTManager* hub = vtManager();
  if (hub && hub->soundManager) hub->soundManager->PauseMusic();
}

void AdsManager::ResumeMusic() {
  VTManager* hub = vtManager();
  if (hub && hub->soundManager) hub->soundManager->UnPauseMusic();
}

// Files the paid ad in the session's list for its format, with banner as the remaining case. The
// country comes from the layer's start-up configuration, not from the ad.
void AdsManager::AddRevenue(AdFormat format, const std::string& adUnitId, const AdInfo& info) {
  AnalyticsManager* a = Analytics();
  if (!a) return;
  AnalyticsManager::AdData d;
  d.revenue = static_cast<float>(info.revenue);
  d.country_code = _sdkConfiguration.countryCode;
  d.network_name = info.networkName;
  d.ad_unit_id = adUnitId;
  d.network_placement = info.networkPlacement;
  d.placement = info.placement;
  d.creative_id = info.creativeIdentifier;
  AnalyticsManager::SessionData& s = a->GetSession();
  (format == AdFormat::Interstitial ? s.ads_interstitial
   : format == AdFormat::Rewarded   ? s.ads_rewarded
                                    : s.ads_banner)
      .push_back(std::move(d));
}

// Takes the load method as a member pointer so that both full-screen formats share one retry. A
// load that fails again comes back here through its listener, so attempts repeat until one
// succeeds.
void AdsManager::LoadLater(void (AdsManager::*load)()) {
  Ref<AdsManager> self(this);
  StartCoroutine(VTBehaviour::_InvokeCallback(
      LOAD_RETRY_SECONDS,
      [self, load] {
        if (self) (self.Get()->*load)();
      },
      true));
}

void AdsManager::LoadInterstitial() {
  if (AdMediation* layer = AdMediation::current()) layer->LoadInterstitial(GetInterstitialKey());
}

void AdsManager::LoadRewardedAd() {
  if (AdMediation* layer = AdMediation::current()) layer->LoadRewardedAd(GetRewardedKey());
}

// The countdown may end slightly below zero, which is why IsInterstitial tests for 0 or less.
// Subtracting the negative speed raises the angle: a 0.1 second frame adds 27 degrees, clockwise
// for UIShape.
void AdsManager::OnUpdate() {
  // The interval runs in real time, so it keeps counting while game time is frozen.
  if (_delayInterstitial > 0) _delayInterstitial -= Time::unscaledDeltaTime();
  // A negative turn about the view axis is clockwise on screen.
  if (iLoader && iLoader->isActiveAndEnabled())
    iLoader->rotation -= LOADER_DEGREES_PER_SECOND * Time::deltaTime();
}

// force lifts the interval and nothing else: the format must still be set up, the rate manager not
// visible and an ad ready.
bool AdsManager::IsInterstitial(bool force) const {
  if (!_canDisplayInterstitial) return false;
  if (!_isEnableInterstitial) return false;
  if (!(_delayInterstitial <= 0 || force)) return false;
  VTManager* hub = vtManager();
  if (hub && hub->rateManager && hub->rateManager->IsVisible()) return false;
  AdMediation* layer = AdMediation::current();
  return layer && layer->IsInterstitialReady(GetInterstitialKey());
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
  if (!IsInterstitial(force)) {
    // The flag starts false, so the first request ends here whatever its arguments, and this line
    // lets later ones through.
    _canDisplayInterstitial = true;
    if (action) action();
    return false;
  }
  // A delay of 0 shows the overlay and asks for the ad at once; a negative one asks at once
  // without the overlay.
  SetShown(iInterstitial.Get(), delai >= 0);
  PauseMusic();
  aInterstitial = std::move(action);
  if (delai <= 0) {
    _ShowInterstitial();
  } else {
    Ref<AdsManager> self(this);
    // A request made during another's wait restarts the wait, so one show follows instead of two.
    StopCoroutine(_pendingShow);
    _pendingShow = StartCoroutine(VTBehaviour::_InvokeCallback(
        delai,
        [self] {
          if (self) self->_ShowInterstitial();
        },
        true));
  }
  return true;
}

void AdsManager::_ShowInterstitial() {
  _pendingShow = 0;
  if (AdMediation* layer = AdMediation::current()) layer->ShowInterstitial(GetInterstitialKey());
}

bool AdsManager::IsRewardBasedVideo() const {
  AdMediation* layer = AdMediation::current();
  return _isEnableRewarded && layer && layer->IsRewardedAdReady(GetRewardedKey());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  aRewarded = std::move(action);
  if (!IsRewardBasedVideo()) {
    // Moved out before the call, so a refused caller may ask again from inside its continuation
    // without its new request being cleared.
    std::function<void(bool)> refused = std::move(aRewarded);
    aRewarded = nullptr;
    if (refused) refused(false);
    return false;
  }
  PauseMusic();
  // Cleared before the show; otherwise a reward from the last ad would be reported for one closed
  // early.
  _finishRewarded = false;
  if (AdMediation* layer = AdMediation::current()) layer->ShowRewardedAd(GetRewardedKey());
  return true;
}

void AdsManager::HideBanner(bool hide) {
  if (!_isEnableBanner) {
    VTConfig::LogWarning("[Ads] not init");
    return;
  }
  _bannerHide = hide;
  if (AdMediation* layer = AdMediation::current()) {
    if (hide)
      layer->HideBanner(GetBannerKey());
    else
      layer->ShowBanner(GetBannerKey());
  }
  SetShown(iBanner.Get(), !hide);
}

void AdsManager::DisplayGDPR() {
  if (!_hasDataPrivacy) {
    const VTConfig* c = Config();
    Browser::OpenURL(c ? c->DATA_PRIVACY_URL : "");
    return;
  }
  // Remembers whether the banner was up, so that one already hidden is not brought out when the
  // panel closes.
  bool hiddenForPanel = bannerShown();
  if (hiddenForPanel) HideBanner(true);
  Ref<AdsManager> self(this);
  auto closed = [self, hiddenForPanel] {
    if (!self) return;
    self->InitConsent();  // the answer may have changed
    if (hiddenForPanel) {
      self->HideBanner(true);
      self->HideBanner(false);
    }
  };
  VTManager* hub = vtManager();
  if (hub && hub->gdprManager)
    hub->gdprManager->Show(closed);
  else
    closed();
}
