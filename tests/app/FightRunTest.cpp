// Whole fights run by the real program: the autoplay bot's runs count kills and waves in the
// summary, repeat for a seed and differ between seeds; malformed fight assets stop loading with
// exit code 2, naming the file and the place in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "AssetsCopy.h"
#include "RunProgram.h"
#include "TempDir.h"

namespace {

nlohmann::json LastLine(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.find_last_of('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

ProgramResult Autoplay(const char* seed, const std::string& data) {
  return RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "120", "--seed",
                                      seed, "--data-dir", data});
}

TEST(FightRun, TwoMinutesOfAutoplayCountKillsRepeatForASeedAndDifferBetweenSeeds) {
  TempDir data;
  ProgramResult a = Autoplay("1", data.path().string());
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ProgramResult b = Autoplay("1", data.path().string());
  ASSERT_EQ(b.exitCode, 0) << b.err;
  nlohmann::json first = LastLine(a.out);
  EXPECT_GT(first["kills"].get<int>(), 0) << a.out;
  EXPECT_GE(first["wave"].get<int>(), 1);
  EXPECT_EQ(LastLine(b.out), first) << "the same seed gives the same line";
  // Other seeds play other fights: two runs may happen to end on one kill count, three not.
  std::set<int> kills{first["kills"].get<int>()};
  for (const char* seed : {"2", "3"}) {
    ProgramResult other = Autoplay(seed, data.path().string());
    ASSERT_EQ(other.exitCode, 0) << other.err;
    kills.insert(LastLine(other.out)["kills"].get<int>());
  }
  EXPECT_GT(kills.size(), 1u) << "seeds 1, 2 and 3 all ended on the same kill count";
}

struct BrokenCase {
  const char* name;
  const char* file;
  const char* from;
  const char* to;
  const char* message;  // what the error must say
};

class FightAssets : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(FightAssets, AMalformedFightAssetStopsLoadingWithExitCodeTwo) {
  const BrokenCase& c = GetParam();
  AssetsCopy assets;
  assets.ReplaceText(c.file, c.from, c.to);
  ProgramResult r = assets.Run(STARWAKE_BINARY);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FightAssets,
    ::testing::Values(
        BrokenCase{"ProjectileSpeed", "Projectiles/PlayerShot.json", "\"speed\": 70",
                   "\"speed\": 0", "Projectiles/PlayerShot.json: at /speed"},
        BrokenCase{"MissingShotTemplate", "Prefabs/Ships/Scout.json", "@Prefabs/Shots/PlayerShot",
                   "@Prefabs/Shots/Nowhere", "Prefabs/Ships/Scout.json: at /children/"},
        BrokenCase{"WaveKindWithoutTemplate", "Scenes/Main.json", "\"@Prefabs/Enemies/EnemyD\"",
                   "\"@Prefabs/Enemies/EnemyC\"", "/wavesEvents/5/ennemies/3/typeEnemy"},
        BrokenCase{"UnknownEffectKind", "Prefabs/Shots/EnemyShot.json", "\"components\": [",
                   "\"components\": [ { \"type\": \"Effect\", \"Name\": \"Boom\", \"components\": "
                   "[ { \"kind\": "
                   "\"EBoom\" } ] },",
                   "Prefabs/Shots/EnemyShot.json: at /components/0/components/0/kind"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace
