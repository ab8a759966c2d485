// The program's command line: runs, summaries and refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

nlohmann::json LastLine(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.find_last_of('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(Cli, HeadlessRunPrintsItsSummary) {
  TempDir data;
  ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "2", "--seed", "7",
                                                 "--data-dir", data.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json summary = LastLine(r.out);
  EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), 2.0);
  EXPECT_EQ(summary["frames"].get<int>(), 120);
  EXPECT_EQ(summary["seed"].get<uint64_t>(), 7u);
}

TEST(Cli, BadOptionsExitWithUsage) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--bogus"}, {"--seconds", "soon"}, {"--seed"}, {"--seed", "-3"}}) {
    ProgramResult r = RunProgram(STARWAKE_BINARY, args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.err.find("usage: starwake"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(Cli, BrokenAssetStopsWithExitTwoNamingTheFile) {
  TempDir assets, data;
  assets.Write("Scenes/Main.json", R"({ "children": [ { "name": 5 } ] })");
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                   assets.path().string(), "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Scenes/Main.json: at /children/0/name: expected a string"),
            std::string::npos)
      << r.err;
}

}  // namespace
