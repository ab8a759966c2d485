// The services kit through the program: a damaged or missing kit configuration stops loading
// with exit code 2 naming the file and field; the launch counter and attribution journal live in
// the data folder; --dev keeps the kit's debug switches.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// A copy of the game's assets whose kit configuration is `config` (none when empty).
void CopyAssetsWithConfig(const TempDir& to, const std::string& config) {
  fs::copy(STARWAKE_SOURCE_ASSETS, to.path(), fs::copy_options::recursive);
  // The copy brought the game's own configuration along. It has to go first, or the case with no
  // configuration would start normally.
  fs::remove(to.path() / "Config/VTConfig.json");
  if (!config.empty()) to.Write("Config/VTConfig.json", config);
}

// The game's kit configuration with `field` set to `value` (left out when `value` is null).
std::string ConfigWith(const std::string& field, const nlohmann::json& value) {
  // Reads the source assets, not a copy, so each result differs from the shipped configuration in
  // one field only.
  std::ifstream in(fs::path(STARWAKE_SOURCE_ASSETS) / "Config/VTConfig.json");
  nlohmann::json j = nlohmann::json::parse(in);
  // Null serves as the request to remove, so this helper cannot write a field whose value is null.
  if (value.is_null())
    j.erase(field);
  else
    j[field] = value;
  return j.dump(1);
}

// The data folder is new for each call, so no saved preferences from another run play a part.
ProgramResult RunWithAssets(const TempDir& assets) {
  TempDir data;
  return RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                      assets.path().string(), "--data-dir", data.path().string()});
}

TEST(ServicesCli, AMissingOrDamagedKitConfigurationStopsWithExitTwo) {
  struct Case {
    std::string config, mentions;
  };
  // In order: no file, JSON cut short, three fields with values the loader must refuse, and an
  // unknown field. In activeLogs the path counts from 0, so "/activeLogs/1" blames "Sounds" and
  // accepts "Ads".
  for (const Case& c : {Case{"", "VTConfig.json"}, Case{"{ \"type\": \"VTConfig\", ", "VTConfig"},
                        Case{ConfigWith("InterstitialInterval", "soon"), "/InterstitialInterval"},
                        Case{ConfigWith("ABSamples", 3), "/ABSamples"},
                        Case{ConfigWith("activeLogs", {"Ads", "Sounds"}), "/activeLogs/1"},
                        Case{ConfigWith("noSuchField", 1), "noSuchField"}}) {
    TempDir assets, data;
    CopyAssetsWithConfig(assets, c.config);
    ProgramResult r =
        RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                     assets.path().string(), "--data-dir", data.path().string()});
    // The expected mention is printed on failure because it tells which case of the loop went
    // wrong.
    EXPECT_EQ(r.exitCode, 2) << c.mentions << "\n" << r.err;
    EXPECT_NE(r.err.find("VTConfig"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
}

TEST(ServicesCli, ASceneWhoseHubNamesNoConfigurationStopsWithExitTwo) {
  TempDir assets;
  // The configuration file itself is present and usable, so the failure must come from the scene's
  // missing reference.
  CopyAssetsWithConfig(assets, ConfigWith("Name", "Starwake"));
  std::ifstream in(assets.path() / "Scenes/Main.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  // Closed before the same path is written again below; some platforms refuse to replace a file
  // that is still open.
  in.close();
  // Erasing a key that is absent does nothing, so the loop can visit every component of the first
  // child without knowing which one holds the reference.
  for (nlohmann::json& c : scene["children"][0]["components"]) c.erase("vtConfig");
  assets.Write("Scenes/Main.json", scene.dump(1));
  ProgramResult r = RunWithAssets(assets);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("Main.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/vtConfig"), std::string::npos) << r.err;
}

TEST(ServicesCli, LaunchesAreCountedInTheDataFolderAndTheKitSaysItStarted) {
  // Both launches share this folder; with one folder each, the count would never reach 2.
  TempDir data;
  for (int launch = 1; launch <= 2; ++launch) {
    ProgramResult r = RunProgram(
        STARWAKE_BINARY, {"--headless", "--seconds", "0.5", "--data-dir", data.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[Kestrix] VTManager : Initialize !"), std::string::npos) << r.err;
#ifndef STARWAKE_DEV_BUILD
    EXPECT_EQ(r.err.find("[AdMediation]"), std::string::npos) << "no debug logs in this build";
#endif
  }
  std::ifstream in(data.path() / "preferences.json");
  nlohmann::json prefs = nlohmann::json::parse(in);
  EXPECT_EQ(prefs["values"]["VT_PLAYER_LAUNCH_COUNT"]["int"], 2);
  EXPECT_TRUE(prefs["values"].contains("VT_PLAYER_FIRST_DAY"));
  EXPECT_TRUE(prefs["values"].contains("TIMESTAMP1"));
}

TEST(ServicesCli, DevKeepsTheKitsDebugLogsAndAnEmptyUnitSettingTurnsAdsOff) {
  TempDir data;
  ProgramResult dev = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "2", "--dev",
                                                   "--data-dir", data.path().string()});
  ASSERT_EQ(dev.exitCode, 0) << dev.err;
  EXPECT_NE(dev.err.find("[AdMediation]"), std::string::npos) << dev.err;
  EXPECT_NE(dev.err.find("[AB Testing] : "), std::string::npos) << dev.err;
  // The last argument sets environment variables for the program. The three ad units are present
  // but empty, which is not the same as leaving them unset as in the first launch.
  ProgramResult off = RunProgram(
      STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", data.path().string()},
      {"STARWAKE_AD_INTERSTITIAL=", "STARWAKE_AD_REWARDED=", "STARWAKE_AD_BANNER="});
  ASSERT_EQ(off.exitCode, 0) << off.err;
  EXPECT_NE(off.err.find("[Kestrix][CONFIG][Ads] not init"), std::string::npos) << off.err;
}

TEST(ServicesCli, TheSdkKeySettingNeverReachesTheLog) {
  TempDir data;
  // The marker sits 40 characters in from either end, so one search finds the whole key as well as
  // a piece cut from its middle.
  const std::string key = std::string(40, 'Q') + "secret" + std::string(40, 'Z');
  ProgramResult r =
      RunProgram(STARWAKE_BINARY,
                 {"--headless", "--seconds", "2", "--dev", "--data-dir", data.path().string()},
                 {"STARWAKE_SDK_KEY=" + key});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Shows that the kit's debug logs were really on; without that, the two searches below would
  // pass on a silent log.
  EXPECT_NE(r.err.find("[AdMediation]"), std::string::npos);
  EXPECT_EQ(r.err.find("secret"), std::string::npos);
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
}

}  // namespace
