// The game's committed sounds decode and stay within their size and shape budgets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/audio/AudioClips.h"
#include "runtime/core/Log.h"

namespace {

// The environment variable wins over the path built into the test. It counts as set even when
// empty, since only a null result falls back.
std::filesystem::path AssetsRoot() {
  const char* fromEnvironment = std::getenv("STARWAKE_ASSETS");
  return fromEnvironment ? std::filesystem::path(fromEnvironment)
                         : std::filesystem::path(STARWAKE_SOURCE_ASSETS);
}

// Takes a path without its extension, as the clip store does, and adds ".wav" only to measure the
// file on disk. The ASSERT leaves this helper but not the test that called it, so a caller that
// goes on to use the clip must check it again.
void ExpectSound(AudioClips& clips, const std::string& path, float maxSeconds,
                 std::uintmax_t maxBytes) {
  std::shared_ptr<const AudioClip> clip = clips.Get(path);
  ASSERT_NE(clip, nullptr) << path;
  EXPECT_EQ(clip->Channels(), 1) << path;
  EXPECT_EQ(clip->SampleRate(), 24000) << path;
  EXPECT_GT(clip->Length(), 0.02f) << path;
  EXPECT_LE(clip->Length(), maxSeconds) << path;
  EXPECT_LT(std::filesystem::file_size(clips.Root() / (path + ".wav")), maxBytes) << path;
  // Not silent, and not clipped: the generator leaves a few dB of headroom.
  const auto [low, high] = std::minmax_element(clip->Samples().begin(), clip->Samples().end());
  // The lowest sample is negated so both swings compare as magnitudes: -20000 and 15000 give a
  // peak of 20000. Working in int leaves room for the negative of -32768.
  const int peak = std::max(-static_cast<int>(*low), static_cast<int>(*high));
  EXPECT_GT(peak, 3000) << path;
  EXPECT_LT(peak, 32000) << path;
}

TEST(SoundAssetsTest, EveryEffectIsAShortMonoClip) {
  AudioClips clips(AssetsRoot());
  LogCapture log;
  // Compared as a whole, order included, so adding, removing or renaming an effect means editing
  // this alphabetical list.
  const std::vector<std::string> names = {
      "Click",       "Coin",         "Dash",      "Explosion",  "Heal",    "Hit",
      "HitCritical", "HullExchange", "Hurt",      "Land",       "LevelUp", "Pickup",
      "PlanetBlast", "Purchase",     "ShotEnemy", "ShotPlayer", "Wreck"};
  EXPECT_EQ(clips.Names("Sounds/Effects"), names);
  // Explosions under 1 s; nothing longer among the effects.
  for (const std::string& name : names) ExpectSound(clips, "Sounds/Effects/" + name, 1.0f, 60000);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
}

TEST(SoundAssetsTest, ShotsAndHitsAreShortAndEveryEffectStartsAndEndsAtRest) {
  AudioClips clips(AssetsRoot());
  for (const char* name : {"ShotPlayer", "ShotEnemy"})
    EXPECT_LT(clips.Get(std::string("Sounds/Effects/") + name)->Length(), 0.15f) << name;
  for (const char* name : {"Hit", "HitCritical", "Hurt"})
    EXPECT_LT(clips.Get(std::string("Sounds/Effects/") + name)->Length(), 0.2f) << name;
  for (const std::string& name : clips.Names("Sounds/Effects")) {
    // The span owns nothing and the pointer it came from is gone after this statement, so the loop
    // relies on the clip store still holding the clip.
    std::span<const int16_t> s = clips.Get("Sounds/Effects/" + name)->Samples();
    // A sound that begins or ends far from zero jumps there in one sample, which is heard as a
    // click. 64 is about 0.2% of full scale.
    EXPECT_LT(std::abs(s.front()), 64) << name << " starts with a click";
    EXPECT_LT(std::abs(s.back()), 64) << name << " ends with a click";
  }
}

TEST(SoundAssetsTest, BothMusicLoopsJoinWithoutAClick) {
  AudioClips clips(AssetsRoot());
  EXPECT_EQ(clips.Names("Sounds/Musics"), (std::vector<std::string>{"Game", "Home"}));
  for (const char* name : {"Home", "Game"}) {
    std::string path = std::string("Sounds/Musics/") + name;
    ExpectSound(clips, path, 20.0f, 1000000);
    std::shared_ptr<const AudioClip> music = clips.Get(path);
    // Needed although ExpectSound checked the same path: its fatal check returned only from the
    // helper.
    ASSERT_NE(music, nullptr);
    // The step from the last sample back to the first is no bigger than steps inside the loop.
    std::span<const int16_t> s = music->Samples();
    // The loop's own steepest step is the yardstick: if neighbours differ by up to 900, a seam of
    // 700 is no more audible than the music around it.
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
      largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << name;
  }
}

TEST(SoundAssetsTest, EffectsPeakBelowTheMusic) {
  AudioClips clips(AssetsRoot());
  auto peak = [&](const std::string& path) {
    std::span<const int16_t> s = clips.Get(path)->Samples();
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  };
  // The quieter of the two tracks sets the limit, so an effect stays below either one. A music
  // peak of 20000 means each effect must peak under 14000.
  const int music = std::min(peak("Sounds/Musics/Home"), peak("Sounds/Musics/Game"));
  for (const std::string& name : clips.Names("Sounds/Effects"))
    EXPECT_LT(peak("Sounds/Effects/" + name), music * 0.7) << name;  // at least 3 dB under
}

}  // namespace
