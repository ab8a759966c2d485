// Progression in the real program: a five-minute autoplay run levels up and repeats for its
// seed; loot assets that cannot work stop loading with exit code 2, naming the file and the JSON
// path (a loot entry naming a missing item, an experience curve at 0, a pickup whose collider's
// object carries no item).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "AssetsCopy.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json LastLine(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.find_last_of('\n', end);
  return json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(ProgressionRun, FiveMinutesOfAutoplayGainLevelsAndRepeatForTheSeed) {
  TempDir data;
  // Cosmetic particles draw from the run's random sequence too, so a change to an effect picks
  // another fight for a seed: this seed's five minutes include a long enough life to level up.
  auto run = [&] {
    return RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "300", "--seed",
                                        "1", "--data-dir", data.path().string()});
  };
  ProgramResult a = run();
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ProgramResult b = run();
  ASSERT_EQ(b.exitCode, 0) << b.err;
  json line = LastLine(a.out);
  EXPECT_GT(line["level"].get<int>(), 1) << a.out;
  EXPECT_GT(line["xp"].get<int>(), 0) << a.out;
  EXPECT_GE(line["upgradePoints"].get<int>(), 0) << a.out;
  EXPECT_EQ(LastLine(b.out), line) << "the same seed gives the same line";
}

json& Named(json& list, const std::string& name) {
  for (json& node : list)
    if (node.value("name", "") == name) return node;
  throw std::runtime_error("no node " + name);
}

struct LootCase {
  const char* name;
  const char* file;
  std::function<void(json&)> edit;
  const char* where;  // file and JSON path the message must name
};

class BrokenLoot : public ::testing::TestWithParam<LootCase> {};

TEST_P(BrokenLoot, StopsLoadingWithExitCodeTwoNamingTheFileAndPath) {
  const LootCase& c = GetParam();
  AssetsCopy assets;
  assets.Edit(c.file, c.edit);
  ProgramResult r = assets.Run(STARWAKE_BINARY);
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLoot,
    ::testing::Values(
        LootCase{"TableNamesAMissingItem", "Ships/EnemyB.json",
                 [](json& j) { j["droptable"]["dropable"][1]["drop"]["item"] = "@Items/Gems"; },
                 "Ships/EnemyB.json: at /droptable/dropable/1/drop/item"},
        LootCase{"TableEntryWithoutItem", "Ships/EnemyA.json",
                 [](json& j) { j["droptable"]["guarantedDrops"][0].erase("item"); },
                 "Ships/EnemyA.json: at /droptable/guarantedDrops/0/item"},
        LootCase{"CurveAtZeroForAReachableLevel", "Scenes/Main.json",
                 [](json& j) {
                   json& player = Named(j["children"], "Player");
                   for (json& c : player["components"])
                     if (c["type"] == "XPBehaviour") c["xpCurve"] = json::parse("[[2, 6], [3, 0]]");
                 },
                 "/xpCurve: expected an experience curve above 0"},
        LootCase{"PickupColliderWithoutItem", "Prefabs/Pickups/Xp.json",
                 [](json& j) {
                   json collider = j["components"][1];
                   j["components"].erase(1);
                   j["components"][0].erase("coll");
                   j["children"][0]["components"].push_back(collider);
                 },
                 "Items/Xp.json: at /prefab: expected a pickup template with an AItem"}),
    [](const ::testing::TestParamInfo<LootCase>& info) { return info.param.name; });

}  // namespace
