// The balance report and the bot's counted runs, through the real program: --runs ends after the
// bot's lost runs, --record writes every run's facts, the best runs outlive a restart and a
// damaged preferences file, and --report writes the same JSON twice beside its picture.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

using nlohmann::json;

// The tests start the real program with fixed seeds and read back what it leaves: the JSON summary
// on the last line of its output, the record and report files, and the chart picture. LastLine
// skips trailing newlines and parses only the text after the last remaining line break, so earlier
// output may be anything. Exit codes are asserted before files are parsed, with the error output
// as the message, so a failed run explains itself. Fixed seeds make the outcomes repeatable, but a
// change to game balance can alter how a given seed ends.
json LastLine(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.find_last_of('\n', end);
  return json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

// Binary mode keeps the bytes as they are, which the PNG check and the byte-for-byte comparison
// need. A file that cannot be opened gives an empty string, which json::parse rejects and PngSize
// answers with zeros.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  // Reads four bytes, highest first: 00 00 04 B0 gives 1200. The cast to uint8_t is needed because
  // a plain char may be signed, and B0 would then spread its sign over the upper bits.
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  // The height occupies bytes 20 to 23, so 24 bytes are the least that can be read. The letters
  // PNG start at index 1, after the first signature byte.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  return {be(16), be(20)};
}

TEST(BotRuns, RunsEndsAfterTheLostRunAndRecordWritesItsFacts) {
  TempDir data;
  const std::string record = (data.path() / "runs.json").string();
  // Seed 2's bot is shot down within the 900 seconds (seed 1's now lasts them out).
  ProgramResult r = RunProgram(
      STARWAKE_BINARY, {"--headless", "--autoplay", "--runs", "1", "--seed", "2", "--seconds",
                        "900", "--data-dir", (data.path() / "d").string(), "--record", record});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json summary = LastLine(r.out);
  EXPECT_EQ(summary["state"], "Lose") << "it stopped on its lost run instead of Retry";
  // Below the limit, so the loss ended the program and not the clock.
  EXPECT_LT(summary["seconds"].get<double>(), 900);
  EXPECT_EQ(summary["bestRuns"], 1);
  json j = json::parse(Slurp(record));
  EXPECT_EQ(j["seed"], 2);
  ASSERT_EQ(j["catalogue"]["hulls"], (json{"Scout", "Raider", "Warden"}));
  EXPECT_EQ(j["catalogue"]["upgrades"].size(), 19u);
  ASSERT_FALSE(j["runs"].empty());
  const json& last = j["runs"].back();
  EXPECT_EQ(last["outcome"], "lose");
  for (const char* key :
       {"seconds", "kills", "level", "hull", "hulls", "waves", "bought", "upgrades", "planetsUsed",
        "damageDealt", "damageTaken", "levelTimes", "killsPerWave", "map"})
    EXPECT_TRUE(last.contains(key)) << key;
  EXPECT_GT(last["damageTaken"].get<double>(), 0) << "it was shot down";
  EXPECT_GT(last["damageDealt"].get<double>(), 0);
  // Each level gained adds one time and the starting level has none: a run that ends at level 4
  // holds three.
  EXPECT_EQ(last["levelTimes"].size() + 1, last["level"].get<size_t>());
}

TEST(BotRuns, BestRunsOutliveADamagedPreferencesFileAndARestart) {
  TempDir data;
  const std::string dir = data.path().string();
  ProgramResult first =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--runs", "1", "--seed", "4",
                                   "--seconds", "900", "--data-dir", dir});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Later checks look for this one run, so it must have been stored first.
  ASSERT_EQ(LastLine(first.out)["bestRuns"], 1);

  // Damaged right after the run that was recorded last.
  data.Write("preferences.json", "{\"format\": 1, \"values\": {\"BEST_RUNS1\": ");
  // This run has no bot and so adds no run of its own: a count of 1 can only come from the backup.
  ProgramResult damaged =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", dir});
  ASSERT_EQ(damaged.exitCode, 0) << damaged.err;
  EXPECT_EQ(LastLine(damaged.out)["bestRuns"], 1) << "the backup serves: " << damaged.err;
  EXPECT_TRUE(std::filesystem::exists(data.path() / "preferences.json.damaged"));

  // Reads what the previous start left behind, so a recovery that lived only in memory would fail
  // here.
  ProgramResult again =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", dir});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(LastLine(again.out)["bestRuns"], 1) << "and they stay after the next restart";
}

TEST(BalanceReport, WritesTheSameJsonTwiceBesideItsCharts) {
  TempDir out;
  // The two calls differ only in the output folder, so the JSON must not contain that path, a
  // clock time or anything else that changes between runs.
  auto run = [&](const std::string& folder) {
    return RunProgram(STARWAKE_BINARY,
                      {"--headless", "--autoplay", "--runs", "3", "--seed", "4", "--seconds", "150",
                       "--report", (out.path() / folder).string()});
  };
  ProgramResult a = run("a");
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ProgramResult b = run("b");
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::string text = Slurp(out.path() / "a" / "report.json");
  EXPECT_EQ(text, Slurp(out.path() / "b" / "report.json")) << "the same command, the same JSON";

  json report = json::parse(text);
  EXPECT_EQ(report["command"]["runs"], 3);
  ASSERT_EQ(report["runs"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const json& r = report["runs"][i];
    // Run i plays with seed 4 + i, so the three runs use 4, 5 and 6.
    EXPECT_EQ(r["seed"], 4 + i) << "seeds S, S+1, ...";
    for (const char* key : {"survival", "kills", "level", "hull", "waves", "upgradesBought",
                            "planetsUsed", "damageDealt", "damageTaken", "outcome", "games"})
      EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_GT(r["survival"].get<double>(), 0);
    // A run that is not lost is cut off at the 150 seconds of --seconds.
    EXPECT_LE(r["survival"].get<double>(), 150);
  }
  const json& summary = report["summary"];
  EXPECT_TRUE(summary["maps"]["1"]["medianSurvival"].is_number());
  EXPECT_EQ(summary["hullsReached"].size(), 3u) << "every hull is listed, reached or not";
  EXPECT_EQ(summary["upgradesBought"].size(), 19u);

  const std::string png = Slurp(out.path() / "a" / "report.png");
  EXPECT_EQ(PngSize(png), (std::pair<uint32_t, uint32_t>{1200, 1900}));
  EXPECT_GT(png.size(), 30000u) << "three charts, not a blank picture";
  EXPECT_EQ(LastLine(a.out)["summary"], summary) << "the summary is printed too";
}

TEST(BalanceReport, OptionsThatDoNotGoTogetherAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The first case lacks --autoplay, the second has it but counts zero runs, the third joins two
  // options that exclude each other, and the last ends before its value. None sets a time limit,
  // so the program has to refuse before it starts playing.
  for (const Case& c : {Case{{"--runs", "2"}, "--runs counts the bot's lost runs"},
                        Case{{"--runs", "0", "--autoplay"}, "--runs needs a number of runs"},
                        Case{{"--report", "x", "--screenshot", "y.png"}, "--report plays"},
                        Case{{"--report"}, "--report needs a value"}}) {
    ProgramResult r = RunProgram(STARWAKE_BINARY, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
