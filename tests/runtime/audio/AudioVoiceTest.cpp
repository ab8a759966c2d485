// Voices and one-shots, run once silent and once on a sounding OpenAL output: what a caller can
// see must not depend on whether anything is heard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "runtime/audio/AudioDevice.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Log.h"
#include "tests/runtime/audio/AudioTestKit.h"

using audiotest::MonoClip;
using audiotest::Output;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The test parameter picks the output, so each test body runs against both. No voice is handed a
// device, which is why the one opened in SetUp has to be current before a body builds its first
// voice. Time moves only through Update, so nothing here waits on a real clock.
class AudioVoiceTest : public testing::TestWithParam<Output> {
 protected:
  // The null driver is chosen before the device opens, since opening is what picks the output. A
  // sounding run may still come back silent on a machine where the null driver is not in effect;
  // only when it is in effect must the device really sound.
  void SetUp() override {
    if (GetParam() == Output::Sounding) audiotest::UseNullDriver();
    _device = AudioDevice::Open(GetParam() == Output::Sounding);
    AudioDevice::SetCurrent(_device.get());
    if (GetParam() == Output::Sounding && audiotest::OnNullDriver()) {
      ASSERT_FALSE(_device->Silent());
    }
  }
  // Runs before the fixture's members are destroyed, so warnings logged while the device itself
  // closes are not counted. It also has to work when a test has already reset the device.
  void TearDown() override {
    // Every OpenAL call made on the way was accepted: a rejected one logs a warning.
    EXPECT_EQ(_log.CountLevel(LogLevel::Warning), 0) << _log.Text();
    AudioDevice::SetCurrent(nullptr);
  }
  // Runs whole frames covering `seconds` of real time.
  void Run(float seconds) {
    // Rounds instead of truncating: 0.25 s is 15 frames, and a float quotient just under 15 would
    // otherwise lose one.
    const int frames = static_cast<int>(std::lround(seconds / FRAME));
    for (int i = 0; i < frames; ++i) _device->Update(FRAME);
  }

  LogCapture _log;  // first: sees the device's own lines too
  std::unique_ptr<AudioDevice> _device;
  // One second is 60 frames at pitch 1 and half a second is 30; the run lengths in the tests are
  // picked around these two ends.
  std::shared_ptr<const AudioClip> _second = MonoClip("Second", 1.0f);
  std::shared_ptr<const AudioClip> _half = MonoClip("Half", 0.5f);
};

// Checks two frames before the expected end and one frame after it. At pitch 2 the clip lasts 30
// frames: after 28 the time is 28 * 2 / 60 = 0.933 s, which is the same as 1 - 2 * FRAME * 2. Time
// counts clip seconds, not real ones, so the pitch scales it.
TEST_P(AudioVoiceTest, PlaysForTheClipLengthOverPitchThenStops) {
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    AudioVoice voice;
    voice.SetClip(_second);
    voice.SetPitch(pitch);
    voice.Play();
    const float lasts = 1.0f / pitch;
    Run(lasts - 2 * FRAME);
    EXPECT_TRUE(voice.IsPlaying()) << "pitch " << pitch;
    EXPECT_NEAR(voice.Time(), 1.0f - 2 * FRAME * pitch, 1e-3f) << "pitch " << pitch;
    Run(3 * FRAME);
    EXPECT_FALSE(voice.IsPlaying()) << "pitch " << pitch;
    EXPECT_FALSE(voice.IsPaused());
    EXPECT_EQ(voice.Time(), 0.0f);
  }
}

TEST_P(AudioVoiceTest, PauseHoldsTheTimeUntilUnPause) {
  AudioVoice voice;
  voice.SetClip(_second);
  voice.Play();
  Run(0.25f);
  voice.Pause();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_TRUE(voice.IsPaused());
  // Five times the clip's length: if the clock still ran while paused, the voice would have ended.
  Run(5.0f);
  EXPECT_TRUE(voice.IsPaused());
  EXPECT_NEAR(voice.Time(), 0.25f, 1e-4f);

  voice.UnPause();
  EXPECT_TRUE(voice.IsPlaying());
  Run(0.5f);
  // The 0.25 s from before the pause plus 0.5 s after it; the five held seconds add nothing.
  EXPECT_NEAR(voice.Time(), 0.75f, 1e-4f);
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_FALSE(voice.IsPaused());
  EXPECT_EQ(voice.Time(), 0.0f);
  voice.UnPause();  // nothing held: stays stopped
  EXPECT_FALSE(voice.IsPlaying());
}

// Play restarts both a voice that is halfway through and one that is paused. After a pause it does
// not resume from 0.25 s; that is what UnPause is for.
TEST_P(AudioVoiceTest, PlayStartsOverFromAnyState) {
  AudioVoice voice;
  voice.SetClip(_second);
  voice.Play();
  Run(0.5f);
  voice.Play();
  EXPECT_EQ(voice.Time(), 0.0f);
  Run(0.25f);
  voice.Pause();
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);
}

TEST_P(AudioVoiceTest, LoopWrapsAroundUntilTurnedOff) {
  AudioVoice voice;
  voice.SetClip(_second);
  voice.SetLoop(true);
  voice.Play();
  Run(2.5f);
  EXPECT_TRUE(voice.IsPlaying());
  // 2.5 s is two whole passes and half of a third.
  EXPECT_NEAR(voice.Time(), 0.5f, 1e-3f);

  // The voice is at 0.5 s here: 0.4 s more brings it to 0.9, still playing, and another 0.2 s
  // carries it past the end.
  voice.SetLoop(false);  // finishes the pass it is in
  Run(0.4f);
  EXPECT_TRUE(voice.IsPlaying());
  Run(0.2f);
  EXPECT_FALSE(voice.IsPlaying());
}

// A missing clip is a quiet no-op for both kinds of playback: no state changes, and no warning
// either, or TearDown would fail.
TEST_P(AudioVoiceTest, WithoutAClipNothingPlays) {
  AudioVoice voice;
  voice.Play();
  voice.PlayOneShot(nullptr);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.ActiveOneShots(), 0);

  voice.SetClip(_second);
  voice.Play();
  voice.SetClip(_half);  // changing the clip stops the old one
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Clip(), _half);
}

TEST_P(AudioVoiceTest, OneShotsOverlapAndAreReclaimedAtTheirEnd) {
  AudioVoice voice;
  AudioVoice other;
  voice.SetClip(_second);
  voice.Play();
  for (int i = 0; i < 3; ++i) voice.PlayOneShot(_half);
  other.PlayOneShot(_half, 0.5f);
  EXPECT_EQ(voice.ActiveOneShots(), 3);
  EXPECT_EQ(other.ActiveOneShots(), 1);
  // Each voice counts only the shots it started, while the device counts them all: 3 + 1.
  EXPECT_EQ(_device->ActiveOneShots(), 4);
  EXPECT_TRUE(voice.IsPlaying());  // the clip plays on under the shots

  Run(0.25f);
  // This shot starts at 0.25 s and so ends at 0.75 s, while the first four end at 0.5 s. The
  // checks at 0.55 s and 0.8 s fall between those ends, and before the one-second clip runs out.
  voice.PlayOneShot(_half);
  EXPECT_EQ(voice.ActiveOneShots(), 4);
  Run(0.3f);  // the first four have ended
  EXPECT_EQ(voice.ActiveOneShots(), 1);
  EXPECT_EQ(other.ActiveOneShots(), 0);
  Run(0.25f);
  EXPECT_EQ(_device->ActiveOneShots(), 0);
  EXPECT_TRUE(voice.IsPlaying());
}

// A one-second shot at pitch 2 takes 30 frames: it is alive after 28 and gone after 31.
TEST_P(AudioVoiceTest, OneShotsRunAtTheVoicePitch) {
  AudioVoice voice;
  voice.SetPitch(2.0f);
  voice.PlayOneShot(_second);
  Run(0.5f - 2 * FRAME);
  EXPECT_EQ(voice.ActiveOneShots(), 1);
  Run(3 * FRAME);
  EXPECT_EQ(voice.ActiveOneShots(), 0);
}

TEST_P(AudioVoiceTest, AFullPoolGivesWayToTheNewestShot) {
  AudioVoice voice;
  voice.PlayOneShot(_second);
  Run(0.5f);
  // The first shot is the oldest and is the one replaced; the rest end half a second later.
  for (int i = 0; i < AudioDevice::ONE_SHOT_VOICES; ++i) voice.PlayOneShot(_second);
  EXPECT_EQ(_device->ActiveOneShots(), AudioDevice::ONE_SHOT_VOICES);
  // Now at 1.1 s. The first shot would have ended at 1.0 s, so a full count shows that it was the
  // one given up; had a newer shot been dropped, one slot would be free by now.
  Run(0.6f);
  EXPECT_EQ(_device->ActiveOneShots(), AudioDevice::ONE_SHOT_VOICES);
  Run(0.5f);
  EXPECT_EQ(_device->ActiveOneShots(), 0);
}

TEST_P(AudioVoiceTest, PauseAndStopReachTheVoiceOneShots) {
  AudioVoice voice;
  AudioVoice bystander;
  for (int i = 0; i < 3; ++i) voice.PlayOneShot(_half);
  bystander.PlayOneShot(_half);
  voice.Pause();
  // Twice the shot's length: the bystander's shot runs out, while the paused voice's shots keep
  // their place.
  Run(1.0f);
  EXPECT_EQ(voice.ActiveOneShots(), 3);  // held
  EXPECT_EQ(bystander.ActiveOneShots(), 0);
  voice.UnPause();
  // Only half of each shot has been heard, so they are still active and it is Stop that ends them,
  // not their own length.
  Run(0.25f);
  EXPECT_EQ(voice.ActiveOneShots(), 3);
  voice.Stop();
  EXPECT_EQ(voice.ActiveOneShots(), 0);
  EXPECT_EQ(_device->ActiveOneShots(), 0);
}

TEST_P(AudioVoiceTest, OneShotsPlayOnAfterTheirVoiceIsGone) {
  {
    AudioVoice voice;
    voice.SetClip(_second);
    voice.Play();
    for (int i = 0; i < 3; ++i) voice.PlayOneShot(_half);
  }
  // The shots belong to the device's pool, so destroying the voice that started them leaves them
  // running to their own end at 0.5 s.
  EXPECT_EQ(_device->ActiveOneShots(), 3);
  Run(0.6f);
  EXPECT_EQ(_device->ActiveOneShots(), 0);
}

// A held shot would have no one left to resume it.
TEST_P(AudioVoiceTest, HeldShotsEndWithTheirVoice) {
  {
    AudioVoice voice;
    voice.PlayOneShot(_half);
    voice.Pause();
  }
  EXPECT_EQ(_device->ActiveOneShots(), 0);
}

// The expected gain is (max - d) / (max - reference), held between 0 and 1. With 2 and 10, an
// offset of (0, 3, 4) is 5 units away and gives 5 / 8 = 0.625; (8, 0, 6) is exactly 10 away and
// gives 0.
TEST_P(AudioVoiceTest, DistanceFadesLinearlyFromReferenceToMax) {
  AudioVoice voice;
  voice.SetDistances(2.0f, 10.0f);
  // Away from the origin, so a distance measured from the world's centre instead of the listener
  // would fail.
  const glm::vec3 listener(100, 0, -40);
  _device->SetListener(listener, {1, 0, 0});
  const struct {
    glm::vec3 offset;
    float gain;
  } cases[] = {{{0, 0, 0}, 1.0f},   {{0, 0, 2}, 1.0f},  {{-6, 0, 0}, 0.5f}, {{0, 3, 4}, 0.625f},
               {{0, 0, -10}, 0.0f}, {{15, 0, 0}, 0.0f}, {{8, 0, 6}, 0.0f}};
  for (const auto& c : cases) {
    voice.SetPosition(listener + c.offset);
    voice.SetSpatial(true);
    EXPECT_NEAR(voice.DistanceGain(), c.gain, 1e-5f)
        << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    voice.SetSpatial(false);
    EXPECT_EQ(voice.DistanceGain(), 1.0f);  // 2D: no fade anywhere
  }
}

TEST_P(AudioVoiceTest, SettingsStayInRange) {
  AudioVoice voice;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The same input goes to both setters. Values out of range clamp to the nearest limit, but NaN
  // has no nearest limit: volume falls to 0 and pitch to 1.
  const struct {
    float in;
    float volume;
    float pitch;
  } cases[] = {{0.5f, 0.5f, 0.5f},
               {-1.0f, 0.0f, AudioVoice::MIN_PITCH},
               {0.0f, 0.0f, AudioVoice::MIN_PITCH},
               {7.0f, 1.0f, AudioVoice::MAX_PITCH},
               {nan, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    voice.SetVolume(c.in);
    voice.SetPitch(c.in);
    EXPECT_EQ(voice.Volume(), c.volume) << c.in;
    EXPECT_EQ(voice.Pitch(), c.pitch) << c.in;
  }
  voice.SetDistances(-3.0f, 8.0f);
  EXPECT_EQ(voice.ReferenceDistance(), 0.0f);
  EXPECT_EQ(voice.MaxDistance(), 8.0f);
  // A maximum below the reference is raised strictly above it, which leaves the linear fade a span
  // that is not zero.
  voice.SetDistances(5.0f, 2.0f);
  EXPECT_EQ(voice.ReferenceDistance(), 5.0f);
  EXPECT_GT(voice.MaxDistance(), 5.0f);
}

TEST_P(AudioVoiceTest, ABadTimeStepMovesNothing) {
  AudioVoice voice;
  voice.SetClip(_second);
  voice.Play();
  voice.PlayOneShot(_half);
  // Zero, negative, NaN and infinite steps are all ignored. An infinite step taken at face value
  // would end both the clip and the shot at once.
  for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                   std::numeric_limits<float>::infinity()})
    _device->Update(dt);
  EXPECT_EQ(voice.Time(), 0.0f);
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_EQ(voice.ActiveOneShots(), 1);
}

TEST_P(AudioVoiceTest, VoicesOutlivingTheirDeviceStayUsable) {
  AudioVoice voice;
  voice.SetClip(_second);
  voice.SetLoop(true);
  voice.Play();
  voice.PlayOneShot(_half);
  // Destroying the device has to detach its voices and clear the current device by itself; nothing
  // else in the test does so.
  _device.reset();
  EXPECT_EQ(voice.Device(), nullptr);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(AudioDevice::Current(), nullptr);

  voice.SetVolume(0.3f);
  voice.SetPosition({1, 2, 3});
  // From here on playback calls have no device to reach and must do nothing, while plain settings
  // such as the volume are still stored.
  voice.Play();
  voice.PlayOneShot(_half);
  voice.Pause();
  voice.Stop();
  EXPECT_EQ(voice.ActiveOneShots(), 0);
  EXPECT_EQ(voice.Volume(), 0.3f);
}

TEST_P(AudioVoiceTest, ClipsMayBeDroppedWhileTheirVoicesLive) {
  AudioVoice voice;
  // Shorter than the run below, so the shot has ended and let go of the clip before the voice
  // does.
  auto clip = MonoClip("Brief", 0.2f);
  voice.SetClip(clip);
  voice.Play();
  voice.PlayOneShot(clip);
  clip.reset();  // the voice and the shot hold it
  Run(0.3f);
  EXPECT_EQ(voice.ActiveOneShots(), 0);
  voice.SetClip(nullptr);  // last holder lets go: its buffer goes too
  EXPECT_EQ(voice.Clip(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioVoiceTest, testing::Values(Output::Silent, Output::Sounding),
                         [](const testing::TestParamInfo<Output>& info) {
                           return audiotest::OutputName(info.param);
                         });

}  // namespace
