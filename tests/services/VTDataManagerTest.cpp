// The kit's data store: defaults of a fresh install, switches, counters and their milestone
// events, the first launch's timestamp, damaged stored values.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "services/VTManager.h"

namespace {

// Launches a kit for each test and checks its data store from both sides: through the store's own
// getters and setters, and through the raw preferences under keys that end in the digit 1.
// Counters are raised by the Increment methods, which also send milestone events that the tests
// read back from the first attribution service. A value that is missing or of the wrong type reads
// as its default. Tests that damage a value write it straight to the preferences after the launch,
// so the next read meets it.
class VTDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { kit.Launch(); }
  VTDataManager& data() { return *kit.hub().dataManager.Get(); }
  KitFixture kit;
};

TEST_F(VTDataManagerTest, AFreshInstallHasEverythingOnEnglishAndNoCounts) {
  EXPECT_TRUE(data().GetVibration());
  EXPECT_TRUE(data().GetSoundEffect());
  EXPECT_TRUE(data().GetSoundMusic());
  EXPECT_TRUE(data().GetGdprAds());
  EXPECT_TRUE(data().GetGdprAnalytics());
  EXPECT_EQ(data().GetLanguage(), "EN");
  // "EN" above is only the default: nothing is stored until a language is chosen, and HasLanguage
  // tells the two apart.
  EXPECT_FALSE(data().HasLanguage());
  EXPECT_EQ(data().GetInterstitialsNb(), 0);
  EXPECT_EQ(data().GetRewardedsNb(), 0);
  EXPECT_TRUE(data().GetBluefenRevenue().empty());
  EXPECT_EQ(data().GetAdvertisingId(), "");
  EXPECT_EQ(data().GetLevelPlayed(), 0);
  EXPECT_EQ(data().GetLevelWon(), 0);
}

TEST_F(VTDataManagerTest, KeysAreStoredWithTheVersionDigit) {
  data().SetVibration(false);
  data().SetLanguage("FR");
  data().SetGdprAds(false);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(kit.prefs().GetInt("VIBRATION1", -1), 0);
  EXPECT_EQ(kit.prefs().GetString("LANGUAGE1"), "FR");
  EXPECT_EQ(kit.prefs().GetInt("GDPR_ADS1", -1), 0);
  EXPECT_TRUE(data().HasLanguage());
}

TEST_F(VTDataManagerTest, TheTenthInterstitialSendsItsMilestoneAndTheEleventhNothing) {
  for (int i = 0; i < 9; ++i) data().IncrementInterstitialsNb();
  EXPECT_TRUE(kit.events().empty());
  data().IncrementInterstitialsNb();
  EXPECT_EQ(kit.events(), std::vector<std::string>{"10_interstitials_watched"});
  data().IncrementInterstitialsNb();
  EXPECT_EQ(kit.events().size(), 1u);
  EXPECT_EQ(data().GetInterstitialsNb(), 11);
}

// Eight calls go one past the last milestone, so the list also shows that 1, 3, 4, 6 and 8 send
// nothing.
TEST_F(VTDataManagerTest, RewardedMilestonesAreTwoFiveAndSeven) {
  for (int i = 0; i < 8; ++i) data().IncrementRewardedsNb();
  EXPECT_EQ(kit.events(), (std::vector<std::string>{"2_rewardeds_watched", "5_rewardeds_watched",
                                                    "7_rewardeds_watched"}));
}

TEST_F(VTDataManagerTest, TheFirstFinishedGameSendsOnePlayedThenLevelFinished) {
  data().IncrementLevelPlayed(true);
  EXPECT_EQ(kit.events(), (std::vector<std::string>{"1_level_played", "level_finished"}))
      << "a first win sends nothing for won games";
  EXPECT_EQ(data().GetLevelWon(), 1);
}

TEST_F(VTDataManagerTest, TheThirdWinSendsThreeLevelReachedALossNoWonEvent) {
  // The calls are win, loss, win, win, so the won count goes 1, 1, 2, 3 while the played count
  // goes 1, 2, 3, 4. The third game brings played to 3 and sends only "level_finished";
  // "3_level_reached" comes with the fourth, the third win, and before that game's
  // "level_finished".
  data().IncrementLevelPlayed(true);
  data().IncrementLevelPlayed(false);
  data().IncrementLevelPlayed(true);
  EXPECT_EQ(data().GetLevelWon(), 2) << "the loss raised only the played count";
  data().IncrementLevelPlayed(true);
  EXPECT_EQ(kit.events(),
            (std::vector<std::string>{"1_level_played", "level_finished", "level_finished",
                                      "level_finished", "3_level_reached", "level_finished"}));
  EXPECT_EQ(data().GetLevelPlayed(), 4);
}

TEST_F(VTDataManagerTest, TogglesStoreZeroOrOneAndTwoTogglesGoBack) {
  kit.prefs().SetInt("SOUNDMUSIC1", 7);  // anything but 1 reads as off
  EXPECT_FALSE(data().GetSoundMusic());
  // The stored 7 reads as off, so the toggle turns it on and writes a plain 1.
  data().ToggleSoundMusic();
  EXPECT_EQ(kit.prefs().GetInt("SOUNDMUSIC1", -1), 1);
  data().ToggleSoundMusic();
  EXPECT_EQ(kit.prefs().GetInt("SOUNDMUSIC1", -1), 0);
  // Neither switch is stored yet and both default to on, so the first round writes 0 and the
  // second 1.
  for (int i = 0; i < 2; ++i) {
    data().ToggleVibration();
    data().ToggleSoundEffect();
    int v = kit.prefs().GetInt("VIBRATION1", -1), e = kit.prefs().GetInt("SOUNDEFFECT1", -1);
    EXPECT_TRUE(v == 0 || v == 1);
    EXPECT_TRUE(e == 0 || e == 1);
  }
  EXPECT_TRUE(data().GetVibration());
  EXPECT_TRUE(data().GetSoundEffect());
}

TEST_F(VTDataManagerTest, TheTimestampIsTheFirstLaunchAndNeverChanges) {
  int first = kit.prefs().GetInt("TIMESTAMP1", 0);
  // The store keeps whole seconds: midnight is 1741910400, and the kit's clock starts ten hours
  // (36000 s) later.
  EXPECT_EQ(first, static_cast<int>(KitFixture::DAY0 / 1000) + 36000);
  kit.now += 3 * KitFixture::DAY_MS;
  kit.Relaunch();
  EXPECT_EQ(kit.prefs().GetInt("TIMESTAMP1", 0), first);
  EXPECT_EQ(data().GetDiffTimestamp(), 3 * 86400);
  // GetTimestamp gives the current time, not the stored first launch, so it moves on by the same
  // three days.
  EXPECT_EQ(data().GetTimestamp(), first + 3 * 86400);
}

TEST_F(VTDataManagerTest, ADamagedTimestampGivesAClampedDifference) {
  kit.prefs().SetInt("TIMESTAMP1", INT32_MIN);
  // The true difference is 1741946400 + 2147483648 = 3889430048, more than 32 bits can hold, so it
  // stops at the largest value.
  EXPECT_EQ(data().GetDiffTimestamp(), INT32_MAX);
  kit.prefs().SetInt("TIMESTAMP1", INT32_MAX);
  // A stored time in the future gives a negative difference, here -405537247. It fits and is
  // returned as it is, not raised to 0.
  EXPECT_EQ(data().GetDiffTimestamp(), data().GetTimestamp() - INT32_MAX);
}

TEST_F(VTDataManagerTest, TheRevenueTableReadsBackAndADamagedOneIsEmptyWithAWarning) {
  data().SetBluefenRevenue({{"inter", 0.25}, {"banner", 0.5}});
  EXPECT_EQ(data().GetBluefenRevenue(),
            (std::map<std::string, double>{{"inter", 0.25}, {"banner", 0.5}}));
  // Still a text, so the type is right and it is the parsing that fails.
  kit.prefs().SetString("BLUEFEN_REVENUE1", "{not json");
  LogCapture log;
  EXPECT_TRUE(data().GetBluefenRevenue().empty());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(VTDataManagerTest, DamagedStoredValuesFallBackToTheirDefaultsWithOneWarningEach) {
  kit.prefs().SetString("VIBRATION1", "yes");
  kit.prefs().SetFloat("LANGUAGE1", 2.0f);
  kit.prefs().SetString("INTERSTITIALS_NB1", "many");
  LogCapture log;
  EXPECT_TRUE(data().GetVibration());
  // Read a second time to show that a damaged key is reported once, not at each read.
  EXPECT_TRUE(data().GetVibration());
  EXPECT_EQ(data().GetLanguage(), "EN");
  EXPECT_EQ(data().GetInterstitialsNb(), 0);
  // Counts from the default of 0 and stores an integer over the damaged text, so later reads are
  // sound.
  data().IncrementInterstitialsNb();
  EXPECT_EQ(data().GetInterstitialsNb(), 1) << "counting starts again from the default";
  EXPECT_EQ(log.Count("VIBRATION1 is not an integer"), 1);
  EXPECT_EQ(log.Count("LANGUAGE1 is not a text"), 1);
  EXPECT_EQ(log.Count("INTERSTITIALS_NB1 is not an integer"), 1);
}

}  // namespace
