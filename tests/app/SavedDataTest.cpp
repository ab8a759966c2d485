// The real program on saved data that is partly bad or at its limits: what was good survives a
// launch and its save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

json Values(const fs::path& file) {
  return json::parse(Slurp(file))["values"];
}

ProgramResult RunOn(const TempDir& data) {
  return RunProgram(STARWAKE_BINARY,
                    {"--headless", "--seconds", "1", "--data-dir", data.path().string()});
}

TEST(SavedData, GoodEntriesAroundABadOneSurviveALaunchAndASave) {
  TempDir data;
  const std::string original =
      R"({"format": 1, "values": {"LEVEL1": {"int": 3}, "PSEUDO1": {"string": "Ace"},)"
      R"( "VT_PLAYER_LAUNCH_COUNT": {"int": 41}, "VOLUME1": {"float": 1e39}}})";
  data.Write("preferences.json", original);
  ProgramResult r = RunOn(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("left out the entry \"VOLUME1\""), std::string::npos) << r.err;
  json values = Values(data.path() / "preferences.json");
  EXPECT_EQ(values["LEVEL1"]["int"], 3);
  EXPECT_EQ(values["PSEUDO1"]["string"], "Ace");
  EXPECT_EQ(values["VT_PLAYER_LAUNCH_COUNT"]["int"], 42) << "this launch counted";
  EXPECT_FALSE(values.contains("VOLUME1"));
  EXPECT_EQ(Slurp(data.path() / "preferences.json.damaged"), original);
}

TEST(SavedData, ALaunchCountAtTheIntLimitStaysThere) {
  TempDir data;
  data.Write("preferences.json",
             R"({"format": 1, "values": {"VT_PLAYER_LAUNCH_COUNT": {"int": 2147483647}}})");
  ProgramResult r = RunOn(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Values(data.path() / "preferences.json")["VT_PLAYER_LAUNCH_COUNT"]["int"], 2147483647);
}

}  // namespace
