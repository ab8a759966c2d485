// The mediation layer: start-up on the next frame, loads that take their time and fill at
// their rate, banner retries, display and the callbacks' order.
#include <gtest/gtest.h>

#include "runtime/ads/AdMediation.h"
#include "runtime/core/Log.h"

namespace {

// A test double takes the place of the real ad presenter and keeps the handlers of the latest
// show, so a test can grant the reward or close the ad by calling them. The fixture subscribes to
// the events of three formats and turns each into one line, "FORMAT id what", in a shared list.
// Tests tick the runtime to let time pass, then compare that list as a whole, which checks order
// and missing or extra events together. The layer has to be started before it accepts loads, and
// settings are changed on the presenter before the step that depends on them.
class Presenter : public AdPresenter {
 public:
  AdNetworkSettings settings;
  AdShowHandlers handlers;
  bool presenting = false, banner = false;
  AdNetworkSettings NetworkSettings() const override { return settings; }
  // Accepts each request and stays presenting until a test clears the flag, so a flag still false
  // after a show means the layer did not get this far.
  bool PresentFullScreen(AdFormat, const AdInfo&, AdShowHandlers h) override {
    handlers = std::move(h);
    return presenting = true;
  }
  bool IsPresenting() const override { return presenting; }
  void SetBannerVisible(bool v, const AdInfo&, std::function<void()>) override { banner = v; }
};

class AdMediationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One second is 60 ticks of Run, which lets the tests check just before and just after a load
    // ends.
    presenter.settings.loadSeconds = 1;
    layer = rt.Get<AdMediation>();
    layer->SetPresenter(&presenter);
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
      AdFormatEvents& e = layer->EventsOf(f);
      const char* n = ToString(f);
      e.OnAdLoadedEvent.AddListener([=, this](auto& id, auto&) { Note(n, "loaded", id); }, this);
      e.OnAdLoadFailedEvent.AddListener([=, this](auto& id, auto&) { Note(n, "failed", id); },
                                        this);
      e.OnAdDisplayFailedEvent.AddListener(
          [=, this](auto& id, auto&, auto&) { Note(n, "display failed", id); }, this);
      e.OnAdDisplayedEvent.AddListener([=, this](auto& id, auto&) { Note(n, "displayed", id); },
                                       this);
      e.OnAdRevenuePaidEvent.AddListener(
          [=, this](auto& id, const AdInfo& info) {
            // The cast drops the fraction, so "revenue 0" stands for an amount below one unit, not
            // necessarily for nothing.
            Note(n, "revenue " + std::to_string(static_cast<int>(info.revenue)), id);
          },
          this);
      e.OnAdHiddenEvent.AddListener([=, this](auto& id, auto&) { Note(n, "hidden", id); }, this);
      e.OnAdReceivedRewardEvent.AddListener(
          [=, this](auto& id, const AdReward& r, auto&) {
            Note(n, "reward " + r.label + " " + std::to_string(r.amount), id);
          },
          this);
    }
  }
  void Note(const char* format, const std::string& what, const std::string& id) {
    calls.push_back(std::string(format) + " " + id + " " + what);
  }
  // Turns seconds into whole frames of 1/60 s. The added 0.5 rounds to the nearest frame where the
  // cast alone would cut off: 1.1 s becomes 66 ticks even if the product lands slightly under 66.
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) rt.Tick(1.0 / 60);
  }
  // Brings the layer up to the point where loads are accepted. The tick is part of it, since the
  // initialized callback comes with the next frame and not inside InitializeSdk.
  void Start() {
    layer->SetSdkInitializedCallback([this](const SdkConfiguration& c) {
      started = true;
      config = c;
    });
    layer->InitializeSdk();
    rt.Tick(1.0 / 60);
  }

  Runtime rt;
  Presenter presenter;
  AdMediation* layer = nullptr;
  std::vector<std::string> calls;
  bool started = false;
  SdkConfiguration config;
};

TEST_F(AdMediationTest, StartsOnTheNextFrameWithTheConsentDialogState) {
  presenter.settings.consentDialogState = 2;
  layer->SetSdkInitializedCallback([this](const SdkConfiguration& c) {
    started = true;
    config = c;
  });
  layer->InitializeSdk();
  EXPECT_FALSE(started);
  // A load before start-up fails inside the call itself: the event is already in the list although
  // no frame has run.
  layer->LoadInterstitial("i");
  EXPECT_EQ(calls, std::vector<std::string>{"INTER i failed"}) << "not started yet";
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(started);
  EXPECT_TRUE(layer->IsInitialized());
  EXPECT_EQ(config.consentDialogState, 2);
}

TEST_F(AdMediationTest, ALoadTakesItsTimeInRealSecondsEvenWithGameTimeFrozen) {
  Start();
  Time::SetTimeScale(0);
  layer->LoadInterstitial("i");
  // 54 frames leave the one-second load unfinished, and the next 12 bring it to 66 frames, or 1.1
  // s. With the time scale at 0, scaled time would never get there.
  Run(0.9);
  EXPECT_FALSE(layer->IsInterstitialReady("i"));
  Run(0.2);
  EXPECT_TRUE(layer->IsInterstitialReady("i"));
  EXPECT_EQ(calls, std::vector<std::string>{"INTER i loaded"});
}

TEST_F(AdMediationTest, TheFillRateDecidesHowManyLoadsFill) {
  presenter.settings.fillRate = 0.25f;
  // With no load time, the single tick in the loop settles each request.
  presenter.settings.loadSeconds = 0;
  Start();
  int filled = 0;
  for (int i = 0; i < 400; ++i) {
    layer->LoadInterstitial("i");
    rt.Tick(1.0 / 60);
    if (layer->IsInterstitialReady("i")) {
      ++filled;
      // Showing spends the filled ad, so the next pass counts a new load and not the same ad still
      // waiting. The double is then closed by hand, flag first and handler second.
      layer->ShowInterstitial("i");
      presenter.presenting = false;
      presenter.handlers.hidden();
    }
  }
  // 400 loads at 0.25 should give about 100. For independent draws the standard deviation is near
  // 8.7, so a margin of 30 leaves room for chance but still catches a wrong rate.
  EXPECT_NEAR(filled, 100, 30);
}

TEST_F(AdMediationTest, ADisplayRunsDisplayedRevenueThenHiddenAndSpendsTheAd) {
  Start();
  layer->LoadRewardedAd("r");
  Run(1.1);
  // Drops the "loaded" line so that the list holds the display alone.
  calls.clear();
  layer->ShowRewardedAd("r", "menu");
  EXPECT_TRUE(presenter.presenting);
  // The handler takes no arguments, so the label and amount in the expected "Coins 50" are filled
  // in on the way to the event and not by this call.
  presenter.handlers.rewarded();
  presenter.presenting = false;
  presenter.handlers.hidden();
  EXPECT_EQ(calls, (std::vector<std::string>{"REWARDED r displayed", "REWARDED r revenue 0",
                                             "REWARDED r reward Coins 50", "REWARDED r hidden"}));
  EXPECT_FALSE(layer->IsRewardedAdReady("r"));
  calls.clear();
  // The ad was spent by the first display, so a second show without a new load is answered at once
  // with a display failure.
  layer->ShowRewardedAd("r");
  EXPECT_EQ(calls, std::vector<std::string>{"REWARDED r display failed"});
}

TEST_F(AdMediationTest, AForcedDisplayFailureSpendsTheLoadedAd) {
  Start();
  layer->LoadInterstitial("i");
  Run(1.1);
  layer->FailNextDisplay();
  calls.clear();
  layer->ShowInterstitial("i");
  EXPECT_EQ(calls, std::vector<std::string>{"INTER i display failed"});
  // The double sets this flag whenever it is asked to present, so false shows that the forced
  // failure stopped the display before the presenter.
  EXPECT_FALSE(presenter.presenting);
  EXPECT_FALSE(layer->IsInterstitialReady("i"));
}

TEST_F(AdMediationTest, ABannerShowsOnceLoadedAndRetriesAFailedLoadByItself) {
  presenter.settings.bannerRetrySeconds = 3;
  Start();
  // Has to come before CreateBanner, because creating a banner starts its first load without a
  // separate load call.
  layer->ForceLoadResult(false);
  layer->CreateBanner("b", BannerPosition::BottomCenter);
  layer->ShowBanner("b");
  Run(1.1);
  EXPECT_FALSE(presenter.banner);
  layer->ForceLoadResult(true);
  // The first load fails at about 1 s, so the retry is due at about 4 s and its load ends at about
  // 5 s. This run stops at 4.1 s, inside the second load, and the next one at 5.2 s, after it.
  Run(3.0);
  EXPECT_FALSE(presenter.banner) << "retry after 3 s, then 1 s to load";
  Run(1.1);
  EXPECT_TRUE(presenter.banner);
  // The layer reports a banner's revenue once it is up, but no "displayed" line appears for it,
  // unlike the full-screen formats.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"BANNER b failed", "BANNER b loaded", "BANNER b revenue 0"}));
  layer->HideBanner("b");
  EXPECT_FALSE(presenter.banner);
  EXPECT_FALSE(layer->IsBannerShown("b"));
}

TEST_F(AdMediationTest, TheKeyIsCheckedButNeverLogged) {
  LogCapture log;
  layer->SetVerboseLogging(true);
  layer->SetSdkKey(std::string(86, 'A'));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
  layer->SetSdkKey("short-secret-value");
  EXPECT_EQ(log.Count("the SDK key is not 86 URL-safe characters (18 given)"), 1);
  Start();
  layer->ShowMediationDebugger();
  // The capture began before the first key was set, so this search covers the rejected key's
  // warning, start-up and the debugger output with verbose logging on.
  EXPECT_EQ(log.Text().find("short-secret-value"), std::string::npos);
  EXPECT_EQ(log.Count("SDK key set"), 1);
  EXPECT_TRUE(AdMediation::IsWellFormedSdkKey(std::string(43, 'a') + std::string(43, '_')));
  // Also 86 characters long, so it is the "=" that makes this key malformed and not its length.
  EXPECT_FALSE(AdMediation::IsWellFormedSdkKey(std::string(85, 'a') + "="));
}

TEST_F(AdMediationTest, HeadlessRunsCloseAdsByThemselvesByDefault) {
  // The fixture's runtime uses default options, so this also pins down that a runtime is headless
  // unless told otherwise.
  EXPECT_TRUE(layer->autoClose());
  RuntimeOptions windowed;
  windowed.headless = false;
  Runtime other(windowed);
  EXPECT_FALSE(other.Get<AdMediation>()->autoClose());
}

}  // namespace
