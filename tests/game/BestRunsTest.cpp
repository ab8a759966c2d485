// The best runs kept in the preferences: the ten longest in order, the best values of every run,
// a text that reads back the same, and a damaged text that loses only what is damaged.
#include <gtest/gtest.h>

#include "game/BestRuns.h"
#include "game/RunRecord.h"

namespace {

// Builds run records and checks how BestRuns ranks, keeps and stores them. The tests feed records
// through Add and inspect the list and the best values, or a copy rebuilt by FromText from the
// output of ToText. Hand-written broken texts go to FromText alone, and the last test takes a
// single RunRecord through ToJson and FromJson.
RunRecord ARun(double seconds, int kills = 10, int level = 3, uint64_t seed = 1) {
  RunRecord r;
  r.outcome = RunRecord::Outcome::Lose;
  r.seconds = seconds;
  r.kills = kills;
  r.level = level;
  r.seed = seed;
  r.hull = "Scout";
  r.map = 1;
  r.stage = 1;
  r.date = "2025-03-14";
  return r;
}

TEST(BestRuns, KeepsTheTenLongestLongestFirstAndAnOlderRunKeepsItsPlaceOnATie) {
  BestRuns b;
  // Lengths rise from 10 to 120 seconds, so each new run belongs at the front, and keeping ten
  // leaves 120 down to 30. The seed equals i and later tells runs of the same length apart.
  for (int i = 1; i <= 12; ++i) b.Add(ARun(i * 10.0, i, 2, static_cast<uint64_t>(i)));
  ASSERT_EQ(b.runs.size(), BestRuns::KEPT);
  EXPECT_EQ(b.runs.front().seconds, 120);
  EXPECT_EQ(b.runs.back().seconds, 30) << "the two shortest fell off";
  EXPECT_EQ(b.Add(ARun(25)), -1) << "too short to be kept";
  // Add returns the index the run took, or -1 when it was not kept. The older 120 second run stays
  // at 0, the new one lands at 1 and the run at the end drops out.
  EXPECT_EQ(b.Add(ARun(120, 1, 1, 99)), 1) << "a tie goes after the older run";
  EXPECT_EQ(b.runs[0].seed, 12u);
  EXPECT_EQ(b.runs[1].seed, 99u);
  EXPECT_EQ(b.Add(ARun(500)), 0);
  EXPECT_EQ(b.runs.size(), BestRuns::KEPT);
}

TEST(BestRuns, TheBestValuesCountEveryRunKeptOrNot) {
  BestRuns b;
  for (int i = 0; i < 10; ++i) b.Add(ARun(100 + i));
  b.Add(ARun(5, 999, 42));  // far too short to be kept, but the most kills and the highest level
  EXPECT_EQ(b.bestKills, 999);
  EXPECT_EQ(b.bestLevel, 42);
  EXPECT_EQ(b.bestSeconds, 109);
  BestRuns again = BestRuns::FromText(b.ToText());
  EXPECT_EQ(again.bestKills, 999) << "they are stored beside the list";
  EXPECT_EQ(again.bestLevel, 42);
}

TEST(BestRuns, TheStoredTextReadsBackTheSameRuns) {
  BestRuns b;
  // The seed needs more than 32 bits, so storing it in a narrower integer would show up as a
  // different value.
  RunRecord quit = ARun(61.5, 7, 4, 1234567890123ull);
  quit.outcome = RunRecord::Outcome::Quit;
  quit.hull = "Raider";
  quit.map = 2;
  quit.stage = 5;
  b.Add(quit);
  b.Add(ARun(300, 120, 9));
  std::string warning;
  BestRuns again = BestRuns::FromText(b.ToText(), &warning);
  EXPECT_TRUE(warning.empty()) << warning;
  ASSERT_EQ(again.runs.size(), 2u);
  // The list is ordered by length and not by insertion: the 300 second run comes first, so the
  // quit run added before it sits at index 1.
  const RunRecord& r = again.runs[1];
  EXPECT_EQ(r.outcome, RunRecord::Outcome::Quit);
  EXPECT_EQ(r.seconds, 61.5);
  EXPECT_EQ(r.kills, 7);
  EXPECT_EQ(r.level, 4);
  EXPECT_EQ(r.hull, "Raider");
  EXPECT_EQ(r.map, 2);
  EXPECT_EQ(r.stage, 5);
  EXPECT_EQ(r.seed, 1234567890123ull);
  EXPECT_EQ(r.date, "2025-03-14");
}

struct DamagedCase {
  const char* text;
  size_t runs;
  bool warned;
};

class BestRunsDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(BestRunsDamaged, LosesOnlyWhatIsDamaged) {
  std::string warning;
  BestRuns b = BestRuns::FromText(GetParam().text, &warning);
  EXPECT_EQ(b.runs.size(), GetParam().runs);
  EXPECT_EQ(!warning.empty(), GetParam().warned) << warning;
  // Starting at 1 compares neighbours only, so lists of no runs or one run pass without an index
  // going below zero.
  for (size_t i = 1; i < b.runs.size(); ++i) EXPECT_GE(b.runs[i - 1].seconds, b.runs[i].seconds);
}

// An empty text counts as no runs and gives no warning, while broken JSON or a top level that is
// not an object warns and yields none. A bad entry costs just itself: with "x" between 10 and 30,
// two runs remain. In the last row the bad best value gives no warning and both runs stay.
INSTANTIATE_TEST_SUITE_P(
    Table, BestRunsDamaged,
    testing::Values(
        DamagedCase{"", 0, false}, DamagedCase{"{not json", 0, true},
        DamagedCase{"[1, 2]", 0, true},
        DamagedCase{R"({"runs":[{"seconds":10},{"seconds":"x"},{"seconds":30}]})", 2, true},
        DamagedCase{R"({"runs":[{"seconds":-5},{"seconds":20,"kills":3}]})", 1, true},
        DamagedCase{R"({"runs":[{"seconds":20},{"seconds":90}],"best":{"kills":"a"}})", 2, false}));

TEST(RunRecord, TheReportFormKeepsEveryFactButTheDay) {
  RunRecord r = ARun(432.1234, 50, 8);
  r.hulls = {"Scout", "Raider"};
  r.upgrades = {{"Damage Up", 2}};
  r.bought = {"Damage Up", "Damage Up"};
  r.waves = 15;
  r.planetsUsed = 4;
  r.damageDealt = 1234.4;
  r.damageTaken = 99.6;
  r.levelTimes = {10.5, 30.25};
  r.killsPerWave = {3, 5, 8};
  nlohmann::json j = r.ToJson();
  EXPECT_FALSE(j.contains("date")) << "a report repeats whatever the day";
  // The report rounds: 432.1234 keeps three decimals, and the damage values become whole numbers,
  // 1234.4 giving 1234 and 99.6 giving 100. The second one shows that the fraction is not simply
  // cut off.
  EXPECT_EQ(j["seconds"], 432.123);
  EXPECT_EQ(j["damageDealt"], 1234);
  EXPECT_EQ(j["damageTaken"], 100);
  RunRecord back;
  ASSERT_TRUE(RunRecord::FromJson(j, back));
  EXPECT_EQ(back.hulls, r.hulls);
  EXPECT_EQ(back.upgrades, r.upgrades);
  EXPECT_EQ(back.bought, r.bought);
  EXPECT_EQ(back.levelTimes, r.levelTimes);
  EXPECT_EQ(back.killsPerWave, r.killsPerWave);
  EXPECT_EQ(back.waves, 15);
  EXPECT_EQ(back.planetsUsed, 4);
}

}  // namespace
