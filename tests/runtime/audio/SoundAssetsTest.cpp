// The game's committed sounds decode and stay within their size and shape budgets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/audio/AudioClips.h"
#include "runtime/core/Log.h"

namespace {

std::filesystem::path AssetsRoot() {
  const char* fromEnvironment = std::getenv("STARWAKE_ASSETS");
  return fromEnvironment ? std::filesystem::path(fromEnvironment)
                         : std::filesystem::path(STARWAKE_SOURCE_ASSETS);
}

void ExpectSound(AudioClips& clips, const std::string& path, float maxSeconds,
                 std::uintmax_t maxBytes) {
  std::shared_ptr<const AudioClip> clip = clips.Get(path);
  ASSERT_NE(clip, nullptr) << path;
  EXPECT_EQ(clip->Channels(), 1) << path;
  EXPECT_EQ(clip->SampleRate(), 22050) << path;
  EXPECT_GT(clip->Length(), 0.02f) << path;
  EXPECT_LE(clip->Length(), maxSeconds) << path;
  EXPECT_LT(std::filesystem::file_size(clips.Root() / (path + ".wav")), maxBytes) << path;
  // Not silent, and not clipped: the generator leaves a few dB of headroom.
  const auto [low, high] = std::minmax_element(clip->Samples().begin(), clip->Samples().end());
  const int peak = std::max(-static_cast<int>(*low), static_cast<int>(*high));
  EXPECT_GT(peak, 3000) << path;
  EXPECT_LT(peak, 32000) << path;
}

TEST(SoundAssetsTest, EveryEffectIsAShortMonoClip) {
  AudioClips clips(AssetsRoot());
  LogCapture log;
  const std::vector<std::string> names = {"Click", "Dash",    "Explosion", "Heal",
                                          "Hit",   "LevelUp", "Pickup",    "Shot"};
  EXPECT_EQ(clips.Names("Sounds/Effects"), names);
  for (const std::string& name : names) ExpectSound(clips, "Sounds/Effects/" + name, 1.5f, 60000);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
}

TEST(SoundAssetsTest, TheMusicLoopJoinsWithoutAClick) {
  AudioClips clips(AssetsRoot());
  ExpectSound(clips, "Sounds/Musics/Music0", 20.0f, 1000000);
  std::shared_ptr<const AudioClip> music = clips.Get("Sounds/Musics/Music0");
  ASSERT_NE(music, nullptr);
  // The step from the last sample back to the first is no bigger than steps inside the loop.
  std::span<const int16_t> s = music->Samples();
  int largestStep = 0;
  for (size_t i = 1; i < s.size(); ++i)
    largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

}  // namespace
