// The music part of the sound manager: the configuration's and the player's switches, the
// missing clip, pause and resume.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "services/VTManager.h"

namespace {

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
  kit.hub().dataManager->SetSoundMusic(false);
  sound().UnPauseMusic();
  EXPECT_FALSE(sound().isMusicPlaying());
  kit.hub().dataManager->SetSoundMusic(true);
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
  sound().PlayMusic("NoSuchTrack", 1);
  EXPECT_EQ(log.Count("[SOUNDMANAGER] MUSIC NOT FOUND NoSuchTrack"), 1);
  EXPECT_TRUE(sound().isMusicPlaying());
  sound().StopMusic();
  EXPECT_FALSE(sound().isMusicPlaying());
}

}  // namespace
