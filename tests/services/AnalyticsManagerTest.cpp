// The analytics session's record: counters, custom counters, games with their play time.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/core/Time.h"
#include "services/VTManager.h"

namespace {

// The whole map is compared, so an entry left behind by key 16 or -1 fails the test just as a
// wrong sum would.
TEST(AnalyticsManagerTest, CustomCountersTakeKeysZeroToFifteenOnly) {
  KitFixture kit;
  kit.Launch();
  AnalyticsManager& a = *kit.hub().analyticsManager.Get();
  for (int i = 0; i < 3; ++i) a.AddCustomEvent(1, 1);
  a.AddCustomEvent(16, 1);
  a.AddCustomEvent(-1, 1);
  a.AddCustomEvent(15, 2);
  std::map<std::string, int> expected{{"custom_event_1", 3}, {"custom_event_15", 2}};
  EXPECT_EQ(a.GetSession().events, expected);
}

TEST(AnalyticsManagerTest, ASecondStartClosesTheOpenGamesPlaytimeAndCountsBoth) {
  KitFixture kit;
  kit.Launch();
  AnalyticsManager& a = *kit.hub().analyticsManager.Get();
  a.OnGameStarted(1);
  kit.Run(0.5);
  // Starting game 2 while game 1 is open ends game 1 at about 500 ms, with an empty status because
  // no result was given.
  a.OnGameStarted(2);
  kit.Run(0.25);
  a.OnGameFinished(true, 0);
  a.OnGameFinished(false, 0);  // none open: ignored
  AnalyticsManager::SessionData& s = a.GetSession();
  ASSERT_EQ(s.games.size(), 2u);
  EXPECT_NEAR(s.games[0].playtime, 500, 20);
  EXPECT_EQ(s.games[0].status, "");
  EXPECT_NEAR(s.games[1].playtime, 250, 20);
  EXPECT_EQ(s.games[1].status, "WIN");
  // nb_start counts games that have no result: game 1 stays in it, while game 2 has moved to
  // nb_win.
  EXPECT_EQ(s.nb_start, 1);
  EXPECT_EQ(s.nb_win, 1);
  EXPECT_EQ(s.nb_lose, 0);
}

TEST(AnalyticsManagerTest, PlaytimeIsGameTime) {
  KitFixture kit;
  kit.Launch();
  AnalyticsManager& a = *kit.hub().analyticsManager.Get();
  a.OnGameStarted(1);
  // At scale 0 these two seconds of frames add nothing, so only the later 0.1 s is measured, about
  // 100 ms.
  Time::SetTimeScale(0);
  kit.Run(2);
  Time::SetTimeScale(1);
  kit.Run(0.1);
  a.OnGameFinished(false, 0);
  EXPECT_NEAR(a.GetSession().games[0].playtime, 100, 20) << "frozen time does not count";
}

}  // namespace
