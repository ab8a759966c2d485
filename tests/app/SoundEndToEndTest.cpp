// The game's sound through the real program, read from the run summary's "sounds" (effects
// played by clip): a fight sounds like one, a landing, a heal and a planet's blast each have
// theirs, and the settings panel's effects switch silences the next launch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"

using Json = nlohmann::json;

namespace {

// The summary line's "sounds", from the last line of standard output.
Json SoundsOf(const ProgramResult& r) {
  std::string out = r.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  Json summary = Json::parse(out.substr(out.rfind('\n') + 1));
  return summary.value("sounds", Json::object());
}

TEST(SoundEndToEnd, AFightPlaysShotsHitsExplosionsPickupsAndTheLevelUp) {
  TempDir data;
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "60", "--seed", "1",
                                   "--data-dir", data.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json sounds = SoundsOf(r);
  for (const char* clip :
       {"Click", "ShotPlayer", "ShotEnemy", "Hit", "Explosion", "Pickup", "LevelUp"})
    EXPECT_GT(sounds.value(clip, 0), 0) << clip << " in " << sounds.dump();
  // Shots are throttled per turret kind: the player's never more often than its cue allows.
  EXPECT_LE(sounds.value("ShotPlayer", 0), 60 / 0.07);
  EXPECT_EQ(r.err.find("[SOUNDMANAGER]"), std::string::npos) << "every name has its clip";
}

TEST(SoundEndToEnd, LandingHealingAndTheBlastEachHaveTheirSound) {
  TempDir data;
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "40", "--seed", "1", "--data-dir",
                                   data.path().string(), "--input-script",
                                   std::string(STARWAKE_SCRIPTS) + "/land_heal.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json sounds = SoundsOf(r);
  for (const char* clip : {"Land", "Heal", "PlanetBlast"})
    EXPECT_EQ(sounds.value(clip, 0), 1) << clip << " in " << sounds.dump();
}

TEST(SoundEndToEnd, TheEffectsSwitchSilencesTheNextLaunch) {
  TempDir data;
  std::string script = data.Write("off.jsonl",
                                  "{\"t\":0.5,\"click\":\"Settings\"}\n"
                                  "{\"t\":1.0,\"click\":\"SoundEffect\"}\n"
                                  "{\"t\":1.5,\"click\":\"Close\"}\n")
                           .string();
  ProgramResult off = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "2", "--data-dir",
                                                   data.path().string(), "--input-script", script});
  ASSERT_EQ(off.exitCode, 0) << off.err;
  ProgramResult next =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "20", "--seed", "1",
                                   "--data-dir", data.path().string()});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_TRUE(SoundsOf(next).empty()) << SoundsOf(next).dump();
}

}  // namespace
