// The attribution hub and its journal services: switches, start-up order, events before start,
// consent, the journal's lines.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "KitFixture.h"
#include "runtime/prefs/Preferences.h"
#include "services/JournalAttributionService.h"
#include "services/VTManager.h"

namespace {

// Launches kits with different configurations and drives the attribution hub through SendEvent,
// SetConsent and Init, then checks what reached the services and their journal files. An event
// goes from the hub to each service, which appends it as one JSON line stamped with the kit's
// clock and the consent of that moment. Events sent before the start, or while the file cannot be
// written, are held and written later. Configuration and stored preferences have to be set before
// Launch to count.
TEST(MmpManagerTest, TheConfigurationSwitchesChooseTheServices) {
  struct Case {
    bool first, second;
    size_t count;
  };
  for (Case c :
       {Case{true, true, 2}, Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
    KitFixture kit;
    kit.config.attributionFirst = c.first;
    kit.config.attributionSecond = c.second;
    kit.Launch();
    MmpManager& mmp = *kit.hub().mmpManager.Get();
    ASSERT_EQ(mmp.services().size(), c.count);
    // With both switches off the list is empty and the first service is null, so callers have to
    // allow for that.
    EXPECT_EQ(mmp.firstService(), c.count ? mmp.services()[0] : nullptr);
    if (c.count == 1) {
      EXPECT_EQ(mmp.services()[0]->ServiceName(), c.first ? "JOURNAL" : "LEDGER");
    }
    for (AttributionService* s : mmp.services()) EXPECT_TRUE(s->gameObject().activeSelf());
  }
}

TEST(MmpManagerTest, EveryEventGoesToEachServiceAsOneJsonLine) {
  KitFixture kit;
  kit.Launch();
  MmpManager& mmp = *kit.hub().mmpManager.Get();
  EXPECT_TRUE(mmp.initialized()) << "the ads manager started it";
  mmp.SendEvent("level_finished");
  mmp.SetConsent(false);
  // The clock starts at 10:00:00.000, so 1500 ms more gives the 10:00:01.500 expected in the
  // second line. The first line keeps its own time and consent.
  kit.now += 1500;
  mmp.SendEvent("1_level_played");
  std::vector<std::string> lines = kit.journalLines();
  ASSERT_EQ(lines.size(), 2u);
  nlohmann::json a = nlohmann::json::parse(lines[0]), b = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(a["name"], "level_finished");
  EXPECT_EQ(a["time"], "2025-03-14T10:00:00.000Z");
  EXPECT_EQ(a["consent"], true);
  EXPECT_EQ(b["name"], "1_level_played");
  EXPECT_EQ(b["time"], "2025-03-14T10:00:01.500Z");
  EXPECT_EQ(b["consent"], false);
  std::ifstream ledger(kit.dir().path() / "attribution-ledger.jsonl");
  int n = 0;
  for (std::string line; std::getline(ledger, line);) ++n;
  EXPECT_EQ(n, 2) << "the second service keeps its own journal";
}

TEST(MmpManagerTest, EventsBeforeTheStartWaitAndTheReadyEventFollowsTheStart) {
  KitFixture kit;
  // With the three ad unit ids empty the ads do not start, and Init is left for the test to call.
  kit.config.AndroidInterstitial = kit.config.AndroidRewarded = kit.config.AndroidBanner = "";
  kit.Launch();  // no ads: nobody starts attribution
  MmpManager& mmp = *kit.hub().mmpManager.Get();
  EXPECT_FALSE(mmp.initialized());
  mmp.SendEvent("early");
  EXPECT_TRUE(kit.journalLines().empty());
  bool readySeenStarted = false;
  // The listener records the service's state at the moment of the event; checking after Init would
  // not prove the order.
  mmp.OnMmpsInit().Add([&] { readySeenStarted = kit.journal()->initialized(); });
  mmp.Init();
  EXPECT_TRUE(readySeenStarted);
  ASSERT_EQ(kit.journalLines().size(), 1u);
  EXPECT_NE(kit.journalLines()[0].find("\"early\""), std::string::npos);
}

TEST(MmpManagerTest, StoredConsentToAnalyticsIsPassedOnAtTheStart) {
  KitFixture kit;
  kit.prefs().SetInt("GDPR_ANALYTICS1", 0);
  kit.Launch();
  EXPECT_FALSE(kit.journal()->consent());
}

TEST(MmpManagerTest, AJournalThatCannotBeWrittenKeepsItsEventsForLater) {
  KitFixture kit;
  kit.Launch();
  MmpManager& mmp = *kit.hub().mmpManager.Get();
  // Replace the file by a folder: appends fail until it is gone.
  std::filesystem::path file = kit.dir().path() / "attribution.jsonl";
  std::filesystem::remove(file);
  // A folder at the journal's path makes opening it as a file fail, which stands for a disk that
  // refuses writes.
  std::filesystem::create_directory(file);
  mmp.SendEvent("a");
  mmp.SendEvent("b");
  std::filesystem::remove(file);
  mmp.SendEvent("c");
  std::vector<std::string> lines = kit.journalLines();
  // The send of "c" also writes the two events held back, in the order they were sent.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"a\""), std::string::npos);
  EXPECT_NE(lines[2].find("\"c\""), std::string::npos);
}

}  // namespace
