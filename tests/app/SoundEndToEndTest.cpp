// The game's sound through the real program, read from the run summary's "sounds" (effects
// played by clip): a fight sounds like one; a landing, a heal, a planet's blast, a purchase, a
// dash, a level and a hull exchange each have theirs; the settings panel's effects switch
// silences the next launch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "game/Game.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "services/VTManager.h"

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

namespace {

TEST(SoundEndToEnd, ADashALevelAndAHullExchangeEachSoundOnce) {
  RealScene scene(1);
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(0.1);
  Player& player = *VTBehaviour::player<Player>();
  const std::map<std::string, int>& played =
      VTBehaviour::vtManager<VTManager>()->soundManager->playCounts();
  player.Dash();
  player.Dash();  // one runs already: no second dash
  EXPECT_EQ(played.count("Dash") ? played.at("Dash") : 0, 1);
  player.xpBehaviour->SetLevel(2);
  EXPECT_EQ(played.count("LevelUp") ? played.at("LevelUp") : 0, 1);
  player.xpBehaviour->SetLevel(5);  // the Raider's level: the hull is exchanged instead
  EXPECT_EQ(played.count("HullExchange") ? played.at("HullExchange") : 0, 1);
  EXPECT_EQ(played.at("LevelUp"), 1);
}

TEST(SoundEndToEnd, ABuyInTheShopSoundsItsPurchase) {
  TempDir data;
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "64", "--seed", "6", "--data-dir",
                                   data.path().string(), "--input-script",
                                   std::string(STARWAKE_SCRIPTS) + "/upgrade_shop.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json sounds = SoundsOf(r);
  EXPECT_EQ(sounds.value("Purchase", 0), 1) << sounds.dump();
  EXPECT_GE(sounds.value("Click", 0), 3) << "Play, the card and Buy, the last two in the paused "
                                            "shop";
}

}  // namespace

namespace {

TEST(SoundEndToEnd, HomeAndTheLossHaveTheCalmTrackAndARunTheDrivingOne) {
  RealScene scene(1);
  SoundManager& sound = *VTBehaviour::vtManager<VTManager>()->soundManager.Get();
  EXPECT_EQ(sound.musicName(), "Home");
  EXPECT_TRUE(sound.isMusicPlaying());
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(0.5);
  EXPECT_EQ(sound.musicName(), "Game");
  scene.game().Lose();
  scene.Run(0.1);
  EXPECT_EQ(sound.musicName(), "Home") << "the calm track after the run";
  EXPECT_TRUE(sound.isMusicPlaying());
}

}  // namespace
