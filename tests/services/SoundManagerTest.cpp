// The music part of the sound manager: the configuration's and the player's switches, the
// missing clip, pause and resume.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "KitFixture.h"
#include "foundation/SoundCue.h"
#include "runtime/audio/AudioDevice.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "services/VTManager.h"

namespace {

// Plays music and effects through the sound manager of a launched kit and reads the result from
// its voices, entry counts and log. A play has to pass the configuration's switch and the player's
// stored switch; effects then pass a throttle kept per clip and key before they reach an entry's
// voice. Music has one source, which CheckStartStopMusic brings in line with the switches, while
// effects have one entry for each clip and key. A changed configuration needs a relaunch, but the
// stored switches are read while the kit runs.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Assets::SetRoot(STARWAKE_SOURCE_ASSETS); }
  SoundManager& sound() { return *kit.hub().soundManager.Get(); }
  KitFixture kit;
};

TEST_F(SoundManagerTest, MusicPlaysOnlyWhenTheConfigurationAndThePlayerAllowIt) {
  kit.Launch();  // the configuration's SoundMusic is off
  EXPECT_FALSE(sound().CanMusic());
  sound().PlayMusic("Home", 1);
  EXPECT_EQ(sound().musicSource(), nullptr) << "nothing made";
  kit.config.SoundMusic = true;
  // The relaunch is what makes the changed configuration count; the manager fetched below is a new
  // one.
  kit.Relaunch();
  EXPECT_TRUE(sound().CanMusic());
  sound().PlayMusic("Home", 0.5f);
  EXPECT_TRUE(sound().isMusicPlaying());
  EXPECT_TRUE(sound().musicSource()->Loop());
}

TEST_F(SoundManagerTest, WithMusicSwitchedOffUnpauseLeavesItPaused) {
  kit.config.SoundMusic = true;
  kit.Launch();
  sound().PlayMusic("Home", 1);
  sound().PauseMusic();
  // Switched off after the pause, so the source exists and holds a paused track when UnPauseMusic
  // is asked to resume it.
  kit.hub().dataManager->SetSoundMusic(false);
  sound().UnPauseMusic();
  EXPECT_FALSE(sound().isMusicPlaying());
  kit.hub().dataManager->SetSoundMusic(true);
  // The switch is stored first and then applied: this call resumes the paused track when music is
  // allowed and, further down, pauses it when it is not.
  sound().CheckStartStopMusic();
  EXPECT_TRUE(sound().isMusicPlaying());
  kit.hub().dataManager->ToggleSoundMusic();
  sound().CheckStartStopMusic();
  EXPECT_FALSE(sound().isMusicPlaying()) << "toggling music off pauses it";
}

TEST_F(SoundManagerTest, AnUnknownMusicIsReportedAndLeavesTheSourceAsItWas) {
  kit.config.SoundMusic = true;
  kit.Launch();
  sound().PlayMusic("Home", 1);
  LogCapture log;
  // The clip is looked up before the source is touched, so a wrong name does not cut off the track
  // that is playing.
  sound().PlayMusic("NoSuchTrack", 1);
  EXPECT_EQ(log.Count("[SOUNDMANAGER] MUSIC NOT FOUND NoSuchTrack"), 1);
  EXPECT_TRUE(sound().isMusicPlaying());
  sound().StopMusic();
  EXPECT_FALSE(sound().isMusicPlaying());
}

}  // namespace

namespace {

// The effects part: throttling per name and key in game time, the switches, loops and pauses by
// name, positional sources, cues.
class SoundEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    kit.config.SoundEffect = true;
    kit.Launch();
  }
  SoundManager& sound() { return *kit.hub().soundManager.Get(); }
  // One-shots playing on the entry `name` (clip + key).
  int Playing(const std::string& name) {
    // Returns -1 when there is no entry, which keeps that case apart from an entry whose one-shots
    // have all ended (0).
    AudioVoice* v = sound().GetEffectAudioSource(name);
    return v ? v->ActiveOneShots() : -1;
  }
  // Declared before the kit, so the device is open before SetUp launches it and is destroyed after
  // it. The kit's voices therefore never outlive their device.
  std::unique_ptr<AudioDevice> audio = AudioDevice::Open(false);
  KitFixture kit;
};

TEST_F(SoundEffectTest, TheSameNameAndKeyIsThrottledForItsDeltaInGameTime) {
  sound().PlayEffect("Hit", 1);
  kit.Run(0.01, 0.01);
  sound().PlayEffect("Hit", 1);
  EXPECT_EQ(Playing("Hit"), 1) << "0.01 s later: throttled";
  kit.Run(0.04, 0.01);
  sound().PlayEffect("Hit", 1);
  EXPECT_EQ(Playing("Hit"), 2) << "0.05 s after the first: plays, overlapping it";
  sound().PlayEffect("Hit", 1, "other");
  EXPECT_EQ(Playing("Hitother"), 1) << "another key has its own source and throttle";
  // Entries are counted, not plays: the three one-shots above share "Hit" and "Hitother".
  EXPECT_EQ(sound().EffectCount(), 2);
}

TEST_F(SoundEffectTest, FrozenGameTimeKeepsAnEffectThrottled) {
  sound().PlayEffect("Hit", 1, "", 0.05f);
  Time::SetTimeScale(0);
  // With a time scale of 0 this second passes in real time only, and the throttle's clock stands
  // still.
  kit.Run(1);
  sound().PlayEffect("Hit", 1, "", 0.05f);
  EXPECT_EQ(Playing("Hit"), 1) << "a second of real time later, still held back";
  Time::SetTimeScale(1);
  kit.Run(0.05);
  sound().PlayEffect("Hit", 1, "", 0.05f);
  EXPECT_EQ(Playing("Hit"), 2);
}

TEST_F(SoundEffectTest, WithEffectsSwitchedOffNothingPlaysAndNoEntryIsMade) {
  kit.hub().dataManager->SetSoundEffect(false);
  sound().PlayEffect("Hit", 1);
  EXPECT_EQ(sound().EffectCount(), 0);
  // The player's switch goes back on, so that only the configuration can block the second attempt.
  kit.hub().dataManager->SetSoundEffect(true);
  kit.config.SoundEffect = false;
  kit.Relaunch();
  sound().PlayEffect("Hit", 1);
  EXPECT_EQ(sound().EffectCount(), 0) << "the configuration's switch counts too";
}

TEST_F(SoundEffectTest, UnknownNamesAndNonLoopingEntriesAreReported) {
  LogCapture log;
  sound().PlayEffect("NoSuchClip", 1);
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND NoSuchClip"), 1);
  EXPECT_EQ(sound().EffectCount(), 0);
  sound().PlayEffect("Hit", 1);
  // The entry exists but was played as a one-shot, and pausing by name is meant for loops, so the
  // call is reported.
  sound().PauseEffect("Hit");
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Hit"), 1);
  sound().PauseEffect("Nothing");
  EXPECT_EQ(log.Count("Nothing"), 0) << "no entry: nothing said";
  EXPECT_EQ(sound().GetEffectAudioSource("Nothing"), nullptr);
  sound().StopEffect("Nothing2");
  // The count matches part of a line. One report comes from GetEffectAudioSource("Nothing") and
  // the other from StopEffect("Nothing2"), whose text contains "Nothing" as well.
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND Nothing"), 2);
}

TEST_F(SoundEffectTest, ALoopPausesResumesAndStopsByName) {
  sound().PlayEffect("Dash", 0.5f, 1.2f, true, "loop");
  // An entry is found under its clip name followed directly by its key, here "Dash" and "loop".
  // The same voice serves the pause, the resume and the stop.
  AudioVoice* v = sound().GetEffectAudioSource("Dashloop");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->IsPlaying());
  EXPECT_TRUE(v->Loop());
  EXPECT_FLOAT_EQ(v->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(v->Pitch(), 1.2f);
  sound().PauseEffect("Dashloop");
  EXPECT_TRUE(v->IsPaused());
  sound().UnPauseEffect("Dashloop");
  EXPECT_TRUE(v->IsPlaying());
  sound().StopEffect("Dashloop");
  EXPECT_FALSE(v->IsPlaying());
}

TEST_F(SoundEffectTest, APositionalSourceFollowsItsObjectAndGoesWithIt) {
  GameObject* ship = kit.runtime().scene().CreateGameObject("Ship");
  ship->transform().SetPosition({3, 0, 4});
  sound().PlayEffect("Hit", 1, 1, ship, 20, false, "ship");
  AudioVoice* v = sound().GetEffectAudioSource("Hitship");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->Spatial());
  EXPECT_FLOAT_EQ(v->MaxDistance(), 20);
  ship->transform().SetPosition({6, 0, 8});
  kit.Run(1.0 / 60);
  EXPECT_EQ(v->Position(), Vec3(6, 0, 8));
  // The object is at (6, 0, 8), and the root of 36 + 64 is 10. The gain falls in a straight line
  // from 1 at 1 m to 0 at 20 m, so it is 1 - 9/19, about 0.526.
  EXPECT_NEAR(v->DistanceGain(), 1 - (10 - 1) / 19.0f, 1e-4) << "10 m from the listener";
  Destroy(ship);
  // The removal is not immediate, so two frames are run before the entry is looked up.
  kit.Run(1.0 / 60);
  kit.Run(1.0 / 60);
  EXPECT_EQ(sound().GetEffectAudioSource("Hitship"), nullptr) << "gone with its object";
  // Moves game time past the throttle, so that the next play is not held back by the first one.
  kit.Run(0.1);
  sound().PlayEffect("Hit", 1, "ship");
  EXPECT_NE(sound().GetEffectAudioSource("Hitship"), nullptr) << "the next play makes a new one";
}

TEST_F(SoundEffectTest, AFirstPlayTakesASpareEntryThatCarriesNothingOfAnother) {
  // Read before the first play, since each new clip and key uses up one spare.
  const int spares = sound().SpareEntryCount();
  ASSERT_GT(spares, 0) << "made ready with the clip tables";
  GameObject* ship = kit.runtime().scene().CreateGameObject("Ship");
  // This play sets a position, a loop, a pitch and a range. The next one sets none of them, so
  // anything carried over between entries would show in the checks on "hit".
  sound().PlayEffect("Dash", 0.3f, 1.5f, ship, 20, true, "loop");
  sound().PlayEffect("Hit", 0.8f, "a-rather-long-key-for-this-clip");
  EXPECT_EQ(sound().SpareEntryCount(), spares - 2);
  EXPECT_EQ(sound().EffectCount(), 2);
  AudioVoice* hit = sound().GetEffectAudioSource("Hita-rather-long-key-for-this-clip");
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit, sound().GetEffectAudioSource("Dashloop"));
  EXPECT_EQ(hit->Device(), audio.get());
  EXPECT_FALSE(hit->Spatial());
  EXPECT_FALSE(hit->Loop());
  EXPECT_FLOAT_EQ(hit->Volume(), 0.8f);
  EXPECT_FLOAT_EQ(hit->Pitch(), 1.0f);
  EXPECT_FLOAT_EQ(hit->MaxDistance(), AudioVoice::DEFAULT_MAX_DISTANCE);
  EXPECT_EQ(hit->ActiveOneShots(), 1);
  // Plays are counted under the clip's name alone, without the key.
  const std::map<std::string, int> counted{{"Dash", 1}, {"Hit", 1}};
  EXPECT_EQ(sound().playCounts(), counted) << "only the clips played are counted";
}

TEST_F(SoundEffectTest, SpareEntriesMadeBeforeTheAudioReopenedPlayOnTheNewDevice) {
  // The old device is destroyed before the new one is opened. With the assignment alone, Open
  // would run first and both would exist for a moment.
  audio.reset();
  audio = AudioDevice::Open(false);
  sound().PlayEffect("Hit", 1);
  AudioVoice* v = sound().GetEffectAudioSource("Hit");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Device(), audio.get());
  EXPECT_EQ(v->ActiveOneShots(), 1);
}

TEST_F(SoundEffectTest, ACueVariesItsPitchWithinItsJitterAndKeepsItsThrottleKey) {
  SoundCue cue;
  cue.clip = "ShotPlayer";
  cue.volume = 0.4f;
  cue.pitchJitter = 0.1f;
  // Without a delta the forty plays below, all made in one frame, pass the throttle.
  cue.delta = 0;
  cue.key = "turretA";
  // Both start outside the possible range of 0.9 to 1.1, so the first pitch read replaces them.
  float low = 2, high = 0;
  for (int i = 0; i < 40; ++i) {
    cue.Play();
    float p = sound().GetEffectAudioSource("ShotPlayerturretA")->Pitch();
    low = std::min(low, p);
    high = std::max(high, p);
  }
  EXPECT_GE(low, 0.9f);
  EXPECT_LE(high, 1.1f);
  // The full width is 0.2; forty draws that stay within a quarter of it would mean the pitch
  // hardly varies.
  EXPECT_GT(high - low, 0.05f) << "the pitch varies";
  EXPECT_FLOAT_EQ(sound().GetEffectAudioSource("ShotPlayerturretA")->Volume(), 0.4f);
}

TEST_F(SoundEffectTest, ACueNamingNoClipStopsTheLoadWithItsPath) {
  struct Holder {
    SoundCue cue;
    void Describe(Fields& f) { f("shot", cue); }
  };
  Holder h;
  // The path given here is the one expected at the front of each error, followed by the place in
  // the JSON.
  LoadContext ctx("Prefabs/Turret.json");
  LoadFields(h, Json::parse(R"({"shot": {"clip": "ShotPlayer", "volume": 0.5}})"), ctx);
  EXPECT_EQ(h.cue.clip, "ShotPlayer");
  // One fault each: a clip that does not exist, a path that leaves the effects folder, and a
  // volume out of range.
  for (const char* bad :
       {R"({"shot": {"clip": "Shott"}})", R"({"shot": {"clip": "../Musics/Home"}})",
        R"({"shot": {"clip": "ShotPlayer", "volume": 3}})"}) {
    try {
      LoadFields(h, Json::parse(bad), ctx);
      // Reached only when the load accepted the bad cue.
      ADD_FAILURE() << bad;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("Prefabs/Turret.json: at /shot/"), std::string::npos)
          << e.what();
    }
  }
}

TEST_F(SoundEffectTest, MusicAskedForWhileSwitchedOffStartsWhenSwitchedOn) {
  kit.config.SoundMusic = true;
  // SetUp launched with music off in the configuration, so a relaunch is needed before the
  // player's switch can decide.
  kit.Relaunch();
  kit.hub().dataManager->SetSoundMusic(false);
  sound().PlayMusic("Home", 0.6f);
  EXPECT_EQ(sound().musicSource(), nullptr);
  kit.hub().dataManager->SetSoundMusic(true);
  // The refused PlayMusic made no source but left its request behind, and this call starts it from
  // there.
  sound().CheckStartStopMusic();
  EXPECT_TRUE(sound().isMusicPlaying());
  EXPECT_EQ(sound().musicName(), "Home");
}

}  // namespace
