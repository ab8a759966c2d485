// The settings panel, vibration, the no-connection cover and push notifications, on a kit built
// in code.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/ads/AdMediation.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/net/Reachability.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "services/I18nLanguageSO.h"
#include "services/VTManager.h"

namespace {

// Builds the kit with its settings panel and presses the panel's real buttons, then checks the
// stored values, the widgets and the managers behind them. A press goes through the settings
// manager to the data store, and the button's colour is repainted from the result. Each test
// changes the configuration or the languages first and then calls Launch, since a running kit has
// already set up its panel. A second Launch makes new widgets and managers, so pointers and
// references to the old ones must not be used after it.
class SettingManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    // The sound and vibration buttons are shown only when the configuration allows them, so the
    // tests start with the three switches on and turn off what they need.
    kit.config.SoundEffect = kit.config.SoundMusic = kit.config.Vibration = true;
  }
  // Launches, runs the start steps and opens the panel.
  void Launch() {
    kit.Launch();
    // One frame lets the start steps finish before the panel is shown.
    kit.Run(1.0 / 60);
    settings().Show();
  }
  SettingManager& settings() { return *kit.hub().settingManager.Get(); }
  VibrationManager& vibration() { return *kit.hub().vibrationManager.Get(); }
  static bool Shown(Button* b) { return b->gameObject().activeSelf(); }
  static Color ColorOf(Button* b) { return b->GetComponent<Image>()->color; }
  void UseBothLanguages() {
    // The order matters: the first language is the one a fresh install gets, and the language
    // button steps through the list in this order.
    kit.languages = {Assets::TryLoad<I18nLanguageSO>("I18n/EN"),
                     Assets::TryLoad<I18nLanguageSO>("I18n/ZH")};
  }
  KitFixture kit;
};

TEST_F(SettingManagerTest, TheSwitchesTurnTheStoredValuesOverAndRepaint) {
  Launch();
  auto& w = kit.widgets;
  EXPECT_EQ(ColorOf(w.soundEffect), SettingManager::COLOR_ON);
  w.soundEffect->Press();
  EXPECT_FALSE(kit.hub().dataManager->GetSoundEffect());
  EXPECT_EQ(ColorOf(w.soundEffect), SettingManager::COLOR_OFF);
  w.soundMusic->Press();
  w.vibration->Press();
  EXPECT_EQ(ColorOf(w.soundMusic), SettingManager::COLOR_OFF);
  EXPECT_EQ(ColorOf(w.vibration), SettingManager::COLOR_OFF);
  // The widgets are read from the kit again below, because this launch has made a new panel.
  Launch();
  EXPECT_EQ(ColorOf(kit.widgets.soundEffect), SettingManager::COLOR_OFF) << "kept over a restart";
  EXPECT_EQ(ColorOf(kit.widgets.soundMusic), SettingManager::COLOR_OFF);
  kit.widgets.soundMusic->Press();
  EXPECT_EQ(ColorOf(kit.widgets.soundMusic), SettingManager::COLOR_ON);
  EXPECT_EQ(ColorOf(kit.widgets.soundEffect), SettingManager::COLOR_OFF);
}

TEST_F(SettingManagerTest, WithVibrationOffInTheConfigurationTheButtonHidesAndNothingPlays) {
  kit.config.Vibration = false;
  Launch();
  EXPECT_FALSE(Shown(kit.widgets.vibration));
  EXPECT_TRUE(Shown(kit.widgets.soundEffect));
  // The stored switch is on, so only the configuration can be what keeps the patterns silent.
  kit.hub().dataManager->SetVibration(true);
  // A delta of 0 rules out throttling as the reason that nothing plays.
  vibration().HeavyImpact(0);
  vibration().SmartImpact(1, 0);
  EXPECT_EQ(vibration().playCount(), 0) << "whatever the stored switch says";
}

TEST_F(SettingManagerTest, TheVibrationSwitchPlaysALightImpactOnlyWhenTurnedOn) {
  Launch();
  kit.widgets.vibration->Press();  // off
  EXPECT_EQ(vibration().playCount(), 0);
  kit.Run(0.1);
  kit.widgets.vibration->Press();  // on again
  EXPECT_EQ(vibration().playCount(), 1);
  EXPECT_EQ(vibration().lastPattern(), "LightImpact");
}

TEST_F(SettingManagerTest, PatternsAreThrottledPerPatternAndKeyInGameTime) {
  Launch();
  vibration().LightImpact(0.01f, "");
  // No game time passes between these two calls, so the second falls within the 0.01 s delta of
  // the first and is dropped.
  vibration().LightImpact(0.01f, "");
  EXPECT_EQ(vibration().playCount(), 1) << "two in one frame vibrate once";
  vibration().LightImpact(0.01f, "other");
  vibration().MediumImpact(0.01f, "");
  EXPECT_EQ(vibration().playCount(), 3) << "another key or pattern is not held back";
  kit.Run(0.02);
  vibration().LightImpact(0.01f, "");
  EXPECT_EQ(vibration().playCount(), 4);
  struct Case {
    float intensity;
    const char* pattern;
  };
  // The last two cases sit just below two thirds and one third: 0.66 is still medium and 0.33
  // still light. The run before each call keeps the throttle from swallowing a pattern that an
  // earlier case has already played.
  for (Case c : {Case{0.9f, "HeavyImpact"}, Case{0.5f, "MediumImpact"}, Case{0.2f, "LightImpact"},
                 Case{0.66f, "MediumImpact"}, Case{0.33f, "LightImpact"}}) {
    kit.Run(0.1);
    vibration().SmartImpact(c.intensity, 0.01f);
    EXPECT_EQ(vibration().lastPattern(), c.pattern) << c.intensity;
  }
}

TEST_F(SettingManagerTest, TwoVersionTapsCloserThanAThirdOfASecondOpenTheAdDebugger) {
  Launch();
  LogCapture log;
  kit.Run(1);
  kit.widgets.version->Press();
  kit.Run(0.2);
  kit.widgets.version->Press();
  EXPECT_EQ(log.Count("[AdMediation] debugger:"), 1) << "0.2 s apart";
  // A full second separates the next tap from the earlier pair, so it cannot count as the second
  // tap of a new one. The 0.4 s that follow are longer than a third of a second (about 0.33 s).
  kit.Run(1);
  kit.widgets.version->Press();
  kit.Run(0.4);
  kit.widgets.version->Press();
  EXPECT_EQ(log.Count("[AdMediation] debugger:"), 1) << "0.4 s apart: not again";
}

TEST_F(SettingManagerTest, TheVersionLabelShowsTheAppTheKitAndTheSample) {
  kit.config.ABSamples = {"a"};
  // A fixed draw makes the sample repeatable; with 0.9 and the single sample "a" the label ends in
  // "(1-a)".
  kit.abDraw = [] { return 0.9f; };
  Launch();
  EXPECT_EQ(settings().VersionText(), "v0.1.0  sdk1.33.2 (1-a)");
  EXPECT_EQ(settings().tVersion->text, "v0.1.0  sdk1.33.2 (1-a)");
}

TEST_F(SettingManagerTest, OneLanguageHidesTheLanguageButtonAndAnEmptyRowHides) {
  kit.languages = {Assets::TryLoad<I18nLanguageSO>("I18n/EN")};
  Launch();
  EXPECT_FALSE(Shown(kit.widgets.lang));
  EXPECT_TRUE(kit.widgets.row->activeSelf());
  // The new switches take effect at the next launch. Together with the single language they hide
  // all four buttons, and the row goes with them.
  kit.config.SoundEffect = kit.config.SoundMusic = kit.config.Vibration = false;
  Launch();
  EXPECT_FALSE(kit.widgets.row->activeSelf()) << "none of the four buttons is shown";
}

TEST_F(SettingManagerTest, TheLanguageButtonStepsThroughTheLanguagesAndStoresTheChoice) {
  UseBothLanguages();
  Launch();
  ASSERT_TRUE(Shown(kit.widgets.lang));
  I18nManager& i18n = *kit.hub().i18nManager.Get();
  EXPECT_EQ(i18n.CurrentCode(), "EN");
  EXPECT_EQ(i18n.Get("menu.play"), "PLAY");
  int changes = 0;
  // Added after the launch, so the count covers only the change made by the button.
  i18n.onLanguageChanged().Add([&] { ++changes; });
  kit.widgets.lang->Press();
  EXPECT_EQ(i18n.Get("menu.play"), "开始");
  EXPECT_EQ(kit.hub().dataManager->GetLanguage(), "ZH");
  EXPECT_EQ(changes, 1);
  // The flags are counted after a frame has run, when the one of the former language is gone.
  kit.Run(1.0 / 60);
  EXPECT_EQ(kit.widgets.lang->transform().childCount(), 1u) << "one flag: the new language's";
  Launch();
  EXPECT_EQ(kit.hub().i18nManager->CurrentCode(), "ZH") << "the stored LANGUAGE switches it";
  // ZH is the last of the two languages, so the step wraps round to EN.
  kit.widgets.lang->Press();
  EXPECT_EQ(kit.hub().i18nManager->CurrentCode(), "EN") << "after the last, the first";
  EXPECT_EQ(kit.hub().i18nManager->Get("no.such.key"), "no.such.key");
}

TEST_F(SettingManagerTest, TheCoverFollowsReachabilityAtEachCheck) {
  Launch();
  NoInternetManager& cover = *kit.hub().noInternetManager.Get();
  EXPECT_FALSE(kit.widgets.cover->activeSelf()) << "hidden on creation";
  // The override only changes what reachability reports; the cover is brought in line by the check
  // that follows. Calling the check directly saves waiting for one.
  Reachability::current()->SetOverride(false);
  cover.CheckInternet();
  EXPECT_TRUE(kit.widgets.cover->activeSelf());
  Reachability::current()->SetOverride(true);
  cover.CheckInternet();
  EXPECT_FALSE(kit.widgets.cover->activeSelf());
}

TEST_F(SettingManagerTest, PushNotificationsHaveNoStatusHere) {
  Launch();
  PushNotificationManager& push = *kit.hub().pushNotificationManager.Get();
  // Deleting a name that was never scheduled must simply return.
  push.DeleteNotification("daily");
  EXPECT_EQ(push.GetStatus(), "");
}

}  // namespace
