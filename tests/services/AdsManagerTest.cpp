// The ads manager over the mediation layer: start-up, interstitial pacing, frozen game time,
// rewarded continuations, the banner and the consent panel, retries and reports.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/ads/AdMediation.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/platform/Browser.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UIShape.h"
#include "services/VTManager.h"

namespace {

// Time advances only when a test calls Run, and the presenter stands in for the screen: an ad
// stays open until the test closes it, so the state during the ad can be examined. Settings that
// matter at start-up have to be in the kit's configuration before Start.
class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    kit.config.SoundMusic = true;
  }
  void Start() {
    kit.Launch();
    kit.Run(1);  // the layer starts, the first ads load
  }
  AdsManager& ads() { return *kit.hub().adsManager.Get(); }
  AdMediation& layer() { return *AdMediation::current(); }
  // Asks as a menu button does; returns whether the continuation ran at once.
  bool Request() {
    // Cleared first, or the continuation of an earlier request would look like a refusal of this
    // one. True means that the request was refused and play went on at once; false means that it
    // was accepted, and the continuation is left for the close.
    continued = false;
    ads().ShowInterstitial([this] { continued = true; }, -1, false);
    return continued;
  }

  KitFixture kit;
  bool continued = false;
};

TEST_F(AdsManagerTest, TheFirstRequestOfALaunchNeverShowsAnAd) {
  Start();
  // Together with the check that an ad is ready, this wait rules out a missing ad as the cause of
  // the refusal.
  kit.Run(25);
  ASSERT_TRUE(layer().IsInterstitialReady("inter"));
  EXPECT_TRUE(Request()) << "refused: the continuation runs at once";
  EXPECT_FALSE(kit.presenter.presenting);
  EXPECT_FALSE(Request()) << "the next request shows the ad";
  EXPECT_TRUE(kit.presenter.presenting);
  EXPECT_TRUE(ads().interstitialVisible());
  kit.Run(1);
  EXPECT_FALSE(continued) << "the state changes only after the ad closes";
  kit.presenter.Close();
  // The continuation runs inside Close itself; no further frame is needed.
  EXPECT_TRUE(continued);
  EXPECT_FALSE(ads().IsInterstitialOrRewardedVisible());
}

TEST_F(AdsManagerTest, ARequestFiveSecondsAfterACloseIsRefusedTwentySecondsAfterShows) {
  Start();
  kit.Run(20);
  // Uses up the refusal that the first request of a launch gets, so that the next one can show an
  // ad. Many tests below begin this way.
  Request();
  ASSERT_FALSE(Request());
  kit.presenter.Close();
  EXPECT_FLOAT_EQ(ads().delayInterstitial(), 20);
  kit.Run(5);
  EXPECT_TRUE(Request()) << "5 s after the close";
  EXPECT_FALSE(kit.presenter.presenting);
  // 5 + 15 makes the 20 seconds that delayInterstitial reported right after the close; the refused
  // request in between did not start the interval again.
  kit.Run(15);
  EXPECT_FALSE(Request()) << "20 s after the close";
  EXPECT_TRUE(kit.presenter.presenting);
}

TEST_F(AdsManagerTest, WithTheOverrideAtZeroEveryRequestAfterTheFirstShows) {
  Start();
  // Takes away the interval but not the rule for the first request, which is still refused below.
  ads().delayInterstitialOverride = 0;
  kit.Run(20);
  EXPECT_TRUE(Request());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Request()) << i;
    kit.presenter.Close();
    kit.Run(0.6);  // the next ad loads
  }
  // Counts the three ads shown; the refused first request adds nothing.
  EXPECT_EQ(kit.hub().dataManager->GetInterstitialsNb(), 3);
}

TEST_F(AdsManagerTest, GameTimeIsFrozenBehindTheAdAndRestoredExactly) {
  Start();
  kit.Run(20);
  Request();
  // An unusual scale, so that setting it back to a plain 1 after the ad would be noticed.
  Time::SetTimeScale(0.37f);
  ASSERT_FALSE(Request());
  EXPECT_EQ(Time::timeScale(), 0);
  // Taken after the ad has opened, so the two seconds that follow must leave it exactly as it is.
  double gameTime = Time::timeAsDouble();
  kit.Run(2);
  EXPECT_EQ(Time::timeAsDouble(), gameTime) << "no game time passes";
  kit.presenter.Close();
  EXPECT_EQ(Time::timeScale(), 0.37f);
}

TEST_F(AdsManagerTest, TheIntervalCountsInRealTimeWhileGameTimeIsFrozen) {
  Start();
  kit.Run(20);
  Request();
  ASSERT_FALSE(Request());
  kit.presenter.Close();
  // Set after the close, because closing the ad puts back the scale it had before.
  Time::SetTimeScale(0);  // a paused game, as behind the planet menu
  kit.Run(20);
  EXPECT_LE(ads().delayInterstitial(), 0);
  EXPECT_FALSE(Request()) << "due even though no game time passed";
}

TEST_F(AdsManagerTest, MusicPausesBehindTheAdAndResumesAfterIt) {
  Start();
  kit.hub().soundManager->PlayMusic("Home", 1);
  ASSERT_TRUE(kit.hub().soundManager->isMusicPlaying());
  kit.Run(20);
  Request();
  ASSERT_FALSE(Request());
  EXPECT_FALSE(kit.hub().soundManager->isMusicPlaying());
  kit.presenter.Close();
  EXPECT_TRUE(kit.hub().soundManager->isMusicPlaying());
}

TEST_F(AdsManagerTest, AFailedDisplayReloadsAtOnceLeavesTheContinuationAndResumesTheMusic) {
  Start();
  kit.hub().soundManager->PlayMusic("Home", 1);
  kit.Run(20);
  Request();
  // The request itself is accepted, and the failure comes when the ad should appear. The manager
  // then has to undo what it did for the ad, music and time scale included, without a close to
  // trigger it.
  layer().FailNextDisplay();
  EXPECT_FALSE(Request()) << "accepted";
  EXPECT_FALSE(continued) << "the continuation waits for the player's next tap";
  EXPECT_FALSE(kit.presenter.presenting);
  EXPECT_TRUE(kit.hub().soundManager->isMusicPlaying()) << "the music is not left paused";
  EXPECT_EQ(Time::timeScale(), 1);
  // Long enough for the replacement, as a load takes half a second.
  kit.Run(0.6);
  EXPECT_TRUE(layer().IsInterstitialReady("inter")) << "reloaded at once";
  // Accepted just 0.6 s later, so a failed display does not start the 20 second interval.
  EXPECT_FALSE(Request());
  EXPECT_TRUE(kit.presenter.presenting);
}

TEST_F(AdsManagerTest, AFailedLoadIsTriedAgainAfterTwoSeconds) {
  // Launches without the extra second of Start, because the failure has to be forced before the
  // first load ends.
  kit.Launch();
  AdMediation::current()->ForceLoadResult(false);
  kit.Run(0.6);  // start-up, then the first load fails after 0.5 s
  EXPECT_FALSE(AdMediation::current()->IsInterstitialReady("inter"));
  AdMediation::current()->ForceLoadResult(std::nullopt);
  // The load failed at about 0.5 s and the clock now reaches 2.4 s, just short of the retry at 2.5
  // s. The 0.8 s after that reach 3.2 s, which covers the retry and its half second of loading.
  kit.Run(1.8);
  EXPECT_FALSE(AdMediation::current()->IsInterstitialReady("inter")) << "not before 2 s";
  kit.Run(0.8);
  EXPECT_TRUE(AdMediation::current()->IsInterstitialReady("inter"));
}

TEST_F(AdsManagerTest, ARewardedAdClosedBeforeTheRewardReportsFalseAfterItTrue) {
  std::vector<bool> results;
  auto record = [&](bool r) { results.push_back(r); };
  kit.Launch();
  // With no ad ready the callback still gets its answer, false, at once; this is the first entry
  // in results.
  EXPECT_FALSE(ads().ShowRewarded(record)) << "none ready yet";
  kit.Run(1);
  ASSERT_TRUE(ads().ShowRewarded(record));
  EXPECT_TRUE(ads().rewardedVisible());
  EXPECT_EQ(Time::timeScale(), 0);
  kit.presenter.Close();
  kit.Run(0.6);
  ASSERT_TRUE(ads().ShowRewarded(record));
  // The reward is noted while the ad is open, and the result is reported once, at the close.
  kit.presenter.Reward();
  kit.presenter.Close();
  EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Time::timeScale(), 1);
  // Counts the ads shown, with or without a reward; the call that found none ready is left out.
  EXPECT_EQ(kit.hub().dataManager->GetRewardedsNb(), 2);
}

TEST_F(AdsManagerTest, ShowsClicksAndRevenueReachAnalyticsWithRevenueZero) {
  Start();
  EXPECT_TRUE(kit.presenter.bannerVisible);
  kit.Run(20);
  Request();
  // The first request is refused and the second shows the ad, so the counts below are 1 and not 2.
  Request();
  kit.presenter.Click();
  kit.presenter.Close();
  // Called directly, as a click on the banner would do.
  kit.presenter.bannerClicked();
  AnalyticsManager::SessionData& s = kit.hub().analyticsManager->GetSession();
  EXPECT_EQ(s.events["interstitial_show"], 1);
  EXPECT_EQ(s.events["interstitial_click"], 1);
  EXPECT_EQ(s.events["banner_show"], 1);
  EXPECT_EQ(s.events["banner_click"], 1);
  ASSERT_EQ(s.ads_interstitial.size(), 1u);
  const AnalyticsManager::AdData& r = s.ads_interstitial[0];
  // A revenue entry is recorded for a shown ad even though its amount is zero.
  EXPECT_EQ(r.revenue, 0);
  EXPECT_EQ(r.ad_unit_id, "inter");
  EXPECT_EQ(r.network_name, "House");
  ASSERT_EQ(s.ads_banner.size(), 1u);
  EXPECT_EQ(s.ads_banner[0].placement, "MY_BANNER_PLACEMENT");
  EXPECT_EQ(kit.hub().dataManager->GetInterstitialsNb(), 1);
}

TEST_F(AdsManagerTest, TheBannerAreaShowsExactlyWithTheBanner) {
  Start();
  Image* area = ads().iBanner.Get();
  EXPECT_TRUE(ads().bannerShown());
  EXPECT_TRUE(area->gameObject().activeSelf());
  // The area in the interface and the banner of the presenter must change together, in both
  // directions.
  ads().HideBanner(true);
  EXPECT_FALSE(area->gameObject().activeSelf());
  EXPECT_FALSE(kit.presenter.bannerVisible);
  ads().HideBanner(false);
  EXPECT_TRUE(kit.presenter.bannerVisible);
}

TEST_F(AdsManagerTest, TheConsentPanelHidesTheBannerWhileOpenAndShowsItAfter) {
  Start();
  ASSERT_TRUE(kit.presenter.bannerVisible);
  GdprManager& consent = *kit.hub().gdprManager.Get();
  ads().DisplayGDPR();
  EXPECT_TRUE(consent.IsVisible());
  EXPECT_FALSE(kit.presenter.bannerVisible);
  EXPECT_FALSE(ads().iBanner->gameObject().activeSelf());
  consent.bAds->Press();  // the player refuses personalised ads
  // Closing the panel is what brings the banner back; the choice made above must by then be both
  // in the saved data and in the mediation layer.
  consent.bDone->Press();
  EXPECT_FALSE(consent.IsVisible());
  EXPECT_TRUE(kit.presenter.bannerVisible);
  EXPECT_TRUE(ads().iBanner->gameObject().activeSelf());
  EXPECT_FALSE(kit.hub().dataManager->GetGdprAds());
  EXPECT_FALSE(layer().HasUserConsent()) << "consent passed to the layer again";
}

TEST_F(AdsManagerTest, WhereNoConsentDialogAppliesThePrivacyPageOpens) {
  // With this state DisplayGDPR opens the configured address in place of the panel, and the banner
  // stays because nothing covers it.
  kit.presenter.settings.consentDialogState = 2;
  kit.config.DATA_PRIVACY_URL = "https://example.org/privacy";
  Start();
  std::vector<std::string> opened;
  // Records the address instead of opening a real browser; returning true reports success.
  Browser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  ads().DisplayGDPR();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_FALSE(kit.hub().gdprManager->IsVisible());
  EXPECT_TRUE(kit.presenter.bannerVisible);
}

TEST_F(AdsManagerTest, ADelayedRequestShowsTheWaitingOverlayThenTheAd) {
  Start();
  kit.Run(20);
  Request();
  // Asks for a one second delay, during which the overlay is up and no ad is presented. The
  // continuation may be null.
  ads().ShowInterstitial(nullptr, 1, false);
  Image* overlay = ads().iInterstitial.Get();
  EXPECT_TRUE(overlay->gameObject().activeSelf());
  EXPECT_FALSE(kit.presenter.presenting);
  float before = ads().iLoader->rotation;
  kit.Run(0.5);
  // Half a second at 270 degrees a second is 135; the margin of 3 leaves room for the length of a
  // frame.
  EXPECT_NEAR(ads().iLoader->rotation - before, 135, 3) << "270 degrees a second, clockwise";
  // 0.5 + 0.6 = 1.1 s, just past the delay.
  kit.Run(0.6);
  EXPECT_TRUE(kit.presenter.presenting);
  kit.presenter.Close();
  EXPECT_FALSE(overlay->gameObject().activeSelf());
}

TEST_F(AdsManagerTest, WithoutUnitIdentifiersNothingStartsAndOneWarningSaysSo) {
  kit.config.AndroidInterstitial = kit.config.AndroidRewarded = kit.config.AndroidBanner = "";
  LogCapture log;
  kit.Launch();
  kit.Run(1);
  EXPECT_EQ(log.Count("[Kestrix][CONFIG][Ads] not init"), 1);
  EXPECT_FALSE(kit.hub().mmpManager->initialized()) << "no attribution start-up either";
  EXPECT_FALSE(AdMediation::current()->IsInitialized());
  // Without a running layer the player is not held up: the continuation runs at once.
  EXPECT_TRUE(Request());
  ads().HideBanner(false);
  // The request and the banner call together add one more warning to the one from the launch.
  EXPECT_EQ(log.Count("[Kestrix][CONFIG][Ads] not init"), 2);
}

TEST_F(AdsManagerTest, TheSdkKeyIsNeverWrittenToTheLog) {
  const std::string key(86, 'k');
  // A key of the expected 86 characters and one of 41. The second sets off the warning about its
  // length, which must not quote the key either.
  for (const std::string& k : {key, key.substr(0, 40) + "!"}) {
    // A fresh kit for each key, so that nothing from the first launch carries over to the second.
    KitFixture kit2;
    kit2.config = kit.config;
    kit2.config.SDK_KEY = k;
    kit2.config.activeLogs = {VTLogCategory::Ads};
    kit2.options.development = true;  // verbose mediation logs stay on
    LogCapture log;
    kit2.Launch();
    kit2.Run(22);
    AdMediation::current()->ShowMediationDebugger();
    // Makes sure that the layer did write to the log; otherwise finding no key there would prove
    // nothing.
    EXPECT_GT(log.Count("[AdMediation]"), 3);
    // Looks for the first 20 characters, so that a shortened key would be found too.
    EXPECT_EQ(log.Text().find(k.substr(0, 20)), std::string::npos);
    EXPECT_EQ(log.Count("the SDK key is not 86"), k == key ? 0 : 1);
  }
}

}  // namespace
