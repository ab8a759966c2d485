// The house ads from assets/: the panels the presenter shows, the countdown to the close
// button, the reward timer and the auto-close of unattended runs, all in real time.
#include <gtest/gtest.h>

#include "runtime/ads/AdMediation.h"
#include "runtime/ads/HouseAds.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace {

// The tests run the real house-ad template from the source assets, with its own texts and timings,
// and not a double. Each test opens a panel through the presenter interface, advances frames with
// Run and presses the panel's buttons directly. Three handlers append to one event list, so the
// order of click, reward and close can be compared in one go. Auto-close is on by default here, so
// a test that closes the ad by hand switches it off before presenting.
class HouseAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    Assets::Clear();
    const Template* t = Assets::TryLoadTemplate("Prefabs/UI/HouseAds");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // house.
    ASSERT_NE(t, nullptr);
    house = t->Instantiate(rt.scene())->GetComponent<HouseAds>();
    ASSERT_NE(house, nullptr);
    handlers.clicked = [this] { events.push_back("clicked"); };
    handlers.rewarded = [this] { events.push_back("rewarded"); };
    handlers.hidden = [this] { events.push_back("hidden"); };
  }
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) rt.Tick(1.0 / 60);
  }

  Runtime rt;
  HouseAds* house = nullptr;
  AdShowHandlers handlers;
  std::vector<std::string> events;
};

TEST_F(HouseAdsTest, ItRegistersItselfWithTheLayerAndStartsWithNothingShown) {
  // No frame has run yet, so instantiating the template is enough to register the presenter.
  EXPECT_EQ(AdMediation::current()->presenter(), house);
  EXPECT_FALSE(house->interstitial->gameObject().activeSelf());
  EXPECT_FALSE(house->rewarded->gameObject().activeSelf());
  EXPECT_FALSE(house->banner->gameObject().activeSelf());
  EXPECT_GT(house->NetworkSettings().fillRate, 0);
  EXPECT_LT(house->NetworkSettings().fillRate, 1) << "some loads fail, so the retries run";
}

TEST_F(HouseAdsTest, TheCloseButtonAppearsAfterTheCountdownInRealTime) {
  // Left on, auto-close could end the ad on its own and the presses below would no longer be what
  // closes it.
  AdMediation::current()->SetAutoClose(false);
  Time::SetTimeScale(0);
  ASSERT_TRUE(house->PresentFullScreen(AdFormat::Interstitial, {}, handlers));
  HouseAdPanel& panel = *house->interstitial.Get();
  EXPECT_TRUE(house->IsPresenting());
  EXPECT_FALSE(panel.closeVisible());
  EXPECT_EQ(panel.tCountdown->text, "Close in 3");
  Run(1.5);
  // After 1.5 s of the 3 s countdown the remaining 1.5 s is shown as 2, so the text does not drop
  // to 1 while more than a second is left.
  EXPECT_EQ(panel.tCountdown->text, "Close in 2");
  // Press goes straight to the button, so the panel itself has to refuse an early close; a hidden
  // button is not enough.
  panel.bClose->Press();
  EXPECT_TRUE(panel.isOpen()) << "no closing before the countdown ends";
  // Brings the total to 3.1 s, just past the end of the countdown.
  Run(1.6);
  EXPECT_TRUE(panel.closeVisible());
  EXPECT_FALSE(panel.tCountdown->gameObject().activeSelf());
  panel.bAction->Press();
  panel.bClose->Press();
  EXPECT_FALSE(panel.isOpen());
  EXPECT_EQ(events, (std::vector<std::string>{"clicked", "hidden"}));
  // Ten more seconds give a leftover timer the chance to fire; a second "hidden" would tell the
  // layer twice that the same ad closed.
  Run(10);
  EXPECT_EQ(events.size(), 2u) << "nothing closes it twice";
}

TEST_F(HouseAdsTest, UnattendedRunsCloseTheAdAfterItsDisplayTime) {
  ASSERT_TRUE(AdMediation::current()->autoClose());
  ASSERT_TRUE(house->PresentFullScreen(AdFormat::Interstitial, {}, handlers));
  // The two runs check 0.1 s before and 0.1 s after the display time. The length is read from the
  // component, so changing it in the template does not break the test.
  Run(house->displaySeconds - 0.1);
  EXPECT_TRUE(house->IsPresenting());
  Run(0.2);
  EXPECT_FALSE(house->IsPresenting());
  EXPECT_EQ(events, std::vector<std::string>{"hidden"});
}

TEST_F(HouseAdsTest, TheRewardedCardGrantsItsRewardOnlyAfterItsTime) {
  AdMediation::current()->SetAutoClose(false);
  ASSERT_TRUE(house->PresentFullScreen(AdFormat::Rewarded, {}, handlers));
  HouseAdPanel& card = *house->rewarded.Get();
  EXPECT_EQ(card.tReward->text, card.rewardPending);
  // Half of the reward time should fill half of the bar; the tolerance absorbs rounding to whole
  // frames.
  Run(house->rewardSeconds / 2);
  EXPECT_NEAR(card.iProgress->fillAmount, 0.5f, 0.02f);
  EXPECT_TRUE(events.empty());
  // The extra 0.05 s is three frames, enough to pass the end even if the halves were rounded down.
  Run(house->rewardSeconds / 2 + 0.05);
  // The reward is granted while the card is still open, and "hidden" follows only when the player
  // closes it. Code that waits for both has to expect this order.
  EXPECT_EQ(events, std::vector<std::string>{"rewarded"});
  EXPECT_EQ(card.tReward->text, card.rewardEarned);
  card.bClose->Press();
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "hidden"}));
}

TEST_F(HouseAdsTest, OneFullScreenAdAtATimeAndTheBannerIsSeparate) {
  ASSERT_TRUE(house->PresentFullScreen(AdFormat::Interstitial, {}, handlers));
  EXPECT_FALSE(house->PresentFullScreen(AdFormat::Rewarded, {}, handlers));
  EXPECT_FALSE(house->PresentFullScreen(AdFormat::Banner, {}, handlers));
  int clicks = 0;
  // The banner gets its click handler here and not through the full-screen handlers, so its clicks
  // are counted apart from the event list.
  house->SetBannerVisible(true, {}, [&] { ++clicks; });
  EXPECT_TRUE(house->banner->gameObject().activeSelf());
  house->banner->bAction->Press();
  EXPECT_EQ(clicks, 1);
  house->SetBannerVisible(false, {}, nullptr);
  EXPECT_FALSE(house->banner->gameObject().activeSelf());
  // Hiding the banner leaves the interstitial open, since the two are tracked separately.
  EXPECT_TRUE(house->IsPresenting());
}

}  // namespace

namespace {

TEST_F(HouseAdsTest, AFullScreenAdHoldsTheKeyboardFocusEnterClosesItOnceItMay) {
  AdMediation::current()->SetAutoClose(false);
  // This local name hides the fixture's event list inside the test; the handlers still write to
  // the list.
  EventSystem& events = *EventSystem::current();
  ASSERT_TRUE(house->PresentFullScreen(AdFormat::Interstitial, {}, handlers));
  HouseAdPanel& panel = *house->interstitial.Get();
  // Focus starts on the action button because closing is not allowed yet.
  EXPECT_EQ(events.focusedButton(), panel.bAction.Get()) << "not a menu button under the ad";
  // Once the 3 s countdown has ended, focus moves to the close button without any input, so that
  // submitting the focused button closes the ad.
  Run(3.1);
  EXPECT_EQ(events.focusedButton(), panel.bClose.Get());
  EXPECT_TRUE(events.SubmitFocused());
  EXPECT_FALSE(panel.isOpen());
}

}  // namespace
