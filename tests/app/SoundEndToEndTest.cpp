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
#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"
#include "planets/HealingPlanet.h"
#include "planets/PlanetManager.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Scene.h"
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

// Plays into a run and lands at once on the first planet of the field that `pick` accepts.
template <class T>
T* LandOnFirst(RealScene& scene) {
  if (!scene.Tap("Play")) return nullptr;
  scene.Run(0.3);
  auto* manager = scene.runtime().scene().FindObjectOfType<PlanetManager>();
  for (const Ref<APlanet>& p : manager->currentPlanets())
    if (auto* planet = dynamic_cast<T*>(p.Get())) {
      VTBehaviour::player<Player>()->LandOnPlanet(planet);
      scene.Run(0.6);  // the menu opens in real time
      return planet;
    }
  return nullptr;
}

int Played(const std::string& clip) {
  const std::map<std::string, int>& played =
      VTBehaviour::vtManager<VTManager>()->soundManager->playCounts();
  return played.count(clip) ? played.at(clip) : 0;
}

TEST(SoundEndToEnd, LandingHealingAndTheBlastEachHaveTheirSound) {
  RealScene scene(1);
  Spaceship& ship = *VTBehaviour::player<Player>()->spaceship();
  ship.SetHealth(ship.maxHealth / 2);
  ASSERT_NE(LandOnFirst<HealingPlanet>(scene), nullptr);
  EXPECT_EQ(Played("Land"), 1);
  ASSERT_TRUE(scene.Tap("Heal"));
  EXPECT_EQ(Played("Heal"), 1);
  scene.Run(4);  // the used planet collapses, then bursts
  EXPECT_EQ(Played("PlanetBlast"), 1);
}

TEST(SoundEndToEnd, ABuyInTheShopSoundsItsPurchaseAndClicksSoundInThePausedShop) {
  RealScene scene(1);
  auto* points = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/UpgradePoints"));
  ASSERT_NE(LandOnFirst<UpgradePlanet>(scene), nullptr);
  points->SetAmount(100);
  int clicks = Played("Click");
  ASSERT_TRUE(scene.Tap("Card0"));
  scene.Run(0.6);
  ASSERT_TRUE(scene.Tap("Buy"));
  EXPECT_EQ(Played("Purchase"), 1);
  EXPECT_EQ(Played("Click"), clicks + 2) << "the card and Buy, with game time frozen";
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
