// The hub: launch and game counters, the first day, the day-1 retention and twentieth-launch
// events, game reports, the duplicate hub, the manager slots and the debug switches.
#include <gtest/gtest.h>

#include <algorithm>

#include "KitFixture.h"
#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "services/KitPrefs.h"
#include "services/VTManager.h"

namespace {

int Count(const std::vector<std::string>& v, const std::string& x) {
  return static_cast<int>(std::count(v.begin(), v.end(), x));
}

TEST(VTManagerTest, FirstLaunchCountsOneWritesTodayAndSchedulesNothing) {
  // The fixture's clock begins at 10:00 UTC on 14 March 2025, so the first launch stores that day
  // as text. The retention flag stays 0 because a first day is day 0, not day 1.
  KitFixture kit;
  LogCapture log;
  kit.Launch();
  VTManager& hub = kit.hub();
  EXPECT_EQ(hub.GetPlayerLaunchCount(), 1);
  EXPECT_TRUE(hub.IsFirstTimeAppLaunched());
  EXPECT_EQ(kit.prefs().GetString("VT_PLAYER_FIRST_DAY"), "2025-03-14");
  EXPECT_EQ(kit.prefs().GetInt("VT_PLAYER_RETENTION_D1", 0), 0);
  EXPECT_TRUE(kit.events().empty());
  EXPECT_EQ(log.Count("[Kestrix] VTManager : Initialize !"), 1);
}

TEST(VTManagerTest, TheNextDaySendsRetentionD1OnceWhenAttributionIsReady) {
  KitFixture kit;
  kit.Launch();
  // Four launches follow one another: day 0, day 1 at 10:00, day 1 at 11:00, and day 2. Only the
  // second qualifies. The flag stored then keeps the third quiet even though it is still day 1.
  kit.now += KitFixture::DAY_MS;
  kit.Relaunch();
  EXPECT_EQ(kit.events(), std::vector<std::string>{"retention_d1"});
  EXPECT_EQ(kit.prefs().GetInt("VT_PLAYER_RETENTION_D1", 0), 1);
  EXPECT_FALSE(kit.hub().IsFirstTimeAppLaunched());
  kit.now += 3600000;
  kit.Relaunch();
  // The event list holds what the current launch sent, so an empty list after a relaunch means
  // nothing new. The journal outlives relaunches, which is why the single line is checked at the
  // end.
  EXPECT_TRUE(kit.events().empty()) << "a later launch the same day sends nothing";
  kit.now += KitFixture::DAY_MS;
  kit.Relaunch();
  EXPECT_TRUE(kit.events().empty()) << "nor one on a later day";
  std::vector<std::string> lines = kit.journalLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            R"({"name":"retention_d1","time":"2025-03-15T10:00:00.000Z","consent":true})");
}

TEST(VTManagerTest, TwoDaysLaterWithoutADayOneLaunchSendsNothing) {
  KitFixture kit;
  kit.Launch();
  // Day 2 is past the target, and the rule wants exactly one day's difference. The flag therefore
  // stays 0 rather than being set late.
  kit.now += 2 * KitFixture::DAY_MS;
  kit.Relaunch();
  EXPECT_TRUE(kit.events().empty());
  EXPECT_EQ(kit.prefs().GetInt("VT_PLAYER_RETENTION_D1", 0), 0);
}

TEST(VTManagerTest, TheDayChangesAtUtcMidnight) {
  KitFixture kit;
  // DAY0 is midnight, so these two launches are one millisecond apart and still count as day 0 and
  // day 1. The rule compares calendar days in UTC, not 24 elapsed hours.
  kit.now = KitFixture::DAY0 + KitFixture::DAY_MS - 1;  // 23:59:59.999 on day 0
  kit.Launch();
  kit.now += 1;  // midnight: day 1
  kit.Relaunch();
  EXPECT_EQ(kit.events(), std::vector<std::string>{"retention_d1"});
}

TEST(VTManagerTest, TheTwentiethLaunchAloneSendsTwentyGameLaunch) {
  KitFixture kit;
  for (int launch : {19, 20, 21}) {
    // A launch adds one to the stored count, so the value before the wanted one is written first:
    // 19 stored gives launch 20 and the event. Neighbours 19 and 21 show that the test is for
    // equality, not for a threshold.
    kit.prefs().SetInt("VT_PLAYER_LAUNCH_COUNT", launch - 1);
    if (launch == 19)
      kit.Launch();
    else
      kit.Relaunch();
    EXPECT_EQ(kit.hub().GetPlayerLaunchCount(), launch);
    EXPECT_EQ(Count(kit.events(), "20_game_launch"), launch == 20 ? 1 : 0) << launch;
  }
}

TEST(VTManagerTest, AFirstDayThatIsNotADateLogsOnceAndTheHubStillStarts) {
  KitFixture kit;
  kit.prefs().SetString("VT_PLAYER_FIRST_DAY", "14/03/2025");
  // The capture has to exist before the launch, because the warning is logged while the hub
  // starts.
  LogCapture log;
  kit.Launch();
  EXPECT_EQ(log.Count("is not a date"), 1);
  EXPECT_EQ(log.Count("[Kestrix] VTManager : Initialize !"), 1);
  EXPECT_TRUE(kit.events().empty());
  EXPECT_EQ(kit.prefs().GetString("VT_PLAYER_FIRST_DAY"), "14/03/2025") << "kept as it was";
  // This asks for the day again and meets the same unreadable text. The answer is false and the
  // warning count stays at 1.
  EXPECT_FALSE(kit.hub().IsPlayerRetentionDay(1));
  EXPECT_EQ(log.Count("is not a date"), 1) << "once per launch";
}

TEST(VTManagerTest, DamagedStoredCountsReadAsDefaultsWithOneWarning) {
  KitFixture kit;
  // Each key holds a value of the wrong type: text where an integer is read, and a float where
  // text is read. Both then act as if absent, so the count goes from 0 to 1 and today becomes the
  // first day.
  kit.prefs().SetString("VT_PLAYER_LAUNCH_COUNT", "seven");
  kit.prefs().SetFloat("VT_PLAYER_FIRST_DAY", 3.5f);
  LogCapture log;
  kit.Launch();
  EXPECT_EQ(kit.hub().GetPlayerLaunchCount(), 1) << "the damaged count starts again";
  EXPECT_EQ(kit.prefs().GetString("VT_PLAYER_FIRST_DAY"), "2025-03-14");
  EXPECT_EQ(log.Count("VT_PLAYER_LAUNCH_COUNT is not an integer"), 1);
  EXPECT_EQ(log.Count("VT_PLAYER_FIRST_DAY is not a text"), 1);
}

TEST(VTManagerTest, TheLaunchCountSaturatesInsteadOfWrapping) {
  KitFixture kit;
  // This is the largest 32-bit signed integer. Adding one to it would overflow, so the count has
  // to stay where it is.
  kit.prefs().SetInt("VT_PLAYER_LAUNCH_COUNT", 2147483647);
  kit.Launch();
  EXPECT_EQ(kit.hub().GetPlayerLaunchCount(), 2147483647);
}

TEST(VTManagerTest, TwoStartReportsCountOneGameAndAnalyticsGetsOneStart) {
  KitFixture kit;
  kit.Launch();
  VTManager& hub = kit.hub();
  hub.OnGameFinished(false, 0);  // an end without a start is ignored
  EXPECT_EQ(hub.dataManager->GetLevelPlayed(), 0);
  hub.OnGameStarted(3);
  hub.OnGameStarted(4);
  EXPECT_TRUE(hub.HasGameStarted());
  EXPECT_EQ(kit.prefs().GetInt("VT_PLAYER_GAME_COUNT", 0), 1);
  // The reference is kept across the end of the game, so the later checks read the same session
  // after it has changed.
  AnalyticsManager::SessionData& s = hub.analyticsManager->GetSession();
  ASSERT_EQ(s.games.size(), 1u);
  // Level 3 shows that the first start wins. The report for level 4 neither adds a game nor
  // overwrites the running one.
  EXPECT_EQ(s.games[0].level, 3);
  EXPECT_EQ(s.nb_start, 1);
  kit.Run(0.75);
  hub.OnGameFinished(false, 0);
  EXPECT_FALSE(hub.HasGameStarted());
  // Ending the game moves it from the started counter to the lost one, so nb_start falls from 1 to
  // 0 as nb_lose rises to 1.
  EXPECT_EQ(s.nb_start, 0);
  EXPECT_EQ(s.nb_lose, 1);
  EXPECT_EQ(s.games[0].status, "LOSE");
  // Playtime is in milliseconds: 0.75 s gives 750. The margin of 20 is a little more than one
  // frame at 60 per second, about 16.7 ms.
  EXPECT_NEAR(s.games[0].playtime, 750, 20);
  EXPECT_EQ(hub.dataManager->GetLevelPlayed(), 1);
}

TEST(VTManagerTest, ASecondHubDestroysItselfBeforeDoingAnything) {
  KitFixture kit;
  kit.Launch();
  VTManager* first = &kit.hub();
  Scene& s = kit.runtime().scene();
  GameObject* copy = s.CreateGameObject("VTManager copy");
  // The copy stays inactive while its components and child are attached, so nothing starts until
  // SetActive(true) below wakes the whole hierarchy at once, as a loaded scene would.
  copy->SetActive(false);
  auto* second = copy->AddComponent<VTManager>();
  auto* data = s.CreateGameObject("Data", &copy->transform())->AddComponent<VTDataManager>();
  LogCapture log;
  copy->SetActive(true);
  EXPECT_EQ(VTManager::instance.Get(), first);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(second->vtConfig, nullptr) << "it stopped at once";
  EXPECT_FALSE(data->isActiveAndEnabled()) << "its managers never ran";
  EXPECT_EQ(log.Count("Initialize"), 0);
  EXPECT_EQ(kit.hub().GetPlayerLaunchCount(), 1) << "the launch is not counted twice";
  // Destruction takes effect during a frame, not inside SetActive. The Ref turns false once the
  // object is gone, so it can be tested where the raw pointer could not.
  Ref<GameObject> gone(copy);
  kit.Run(1.0 / 60);
  EXPECT_FALSE(gone);
  EXPECT_EQ(BaseManager::vtManager(), first);
}

TEST(VTManagerTest, ManagersAreFoundInTheHubsHierarchyTheSettingsPanelEvenInactive) {
  KitFixture kit;
  kit.settingsActive = false;
  kit.Launch();
  VTManager& hub = kit.hub();
  EXPECT_TRUE(hub.dataManager);
  EXPECT_TRUE(hub.abTestingManager);
  EXPECT_TRUE(hub.adsManager);
  EXPECT_TRUE(hub.analyticsManager);
  EXPECT_TRUE(hub.gdprManager);
  EXPECT_TRUE(hub.mmpManager);
  EXPECT_TRUE(hub.rateManager);
  EXPECT_TRUE(hub.soundManager);
  EXPECT_TRUE(hub.settingManager) << "searched among inactive objects";
  EXPECT_FALSE(hub.settingManager->gameObject().activeSelf());
  EXPECT_TRUE(hub.i18nManager);
  EXPECT_TRUE(hub.requestManager);
  EXPECT_TRUE(hub.vibrationManager);
  EXPECT_TRUE(hub.pushNotificationManager);
  EXPECT_TRUE(hub.noInternetManager);
  EXPECT_FALSE(hub.socialManager) << "a missing manager leaves its slot empty";
  EXPECT_EQ(BaseManager::vtManager(), &hub);
}

TEST(VTManagerTest, ReleaseBuildsClearTheDebugSwitchesDevelopmentBuildsKeepThem) {
  for (bool dev : {false, true}) {
    // Each pass needs its own fixture, because the development option and the switches must be set
    // before the launch that reads them.
    KitFixture kit;
    kit.config.activeLogs = {VTLogCategory::Ads, VTLogCategory::Requests};
    kit.config.ABDebugLog = true;
    kit.options.development = dev;
    kit.Launch();
    // The hub works on its own copy of the configuration. Clearing the switches there for a
    // release build leaves kit.config untouched, as the last check shows.
    EXPECT_EQ(kit.hub().vtConfig->activeLogs.empty(), !dev) << dev;
    EXPECT_EQ(kit.hub().vtConfig->ABDebugLog, dev) << dev;
    EXPECT_TRUE(kit.config.ABDebugLog) << "the asset itself is never written";
  }
}

TEST(VTManagerTest, WithoutAConfigurationTheHubRunsOnTheInitialValues) {
  KitFixture kit;
  // A default-constructed configuration stands for none at all. The interval of 20 therefore comes
  // from the initial values, and the log line tells that the ads part was not filled in.
  kit.config = VTConfig();
  LogCapture log;
  kit.Launch();
  EXPECT_FLOAT_EQ(kit.hub().vtConfig->InterstitialInterval, 20);
  EXPECT_EQ(log.Count("[Kestrix][CONFIG][Ads] not init"), 1);
}

}  // namespace
