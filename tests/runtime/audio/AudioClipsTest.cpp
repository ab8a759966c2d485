// Finding clips by asset name under an assets folder, and keeping them.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/audio/AudioClips.h"
#include "runtime/core/Log.h"
#include "tests/runtime/audio/AudioTestKit.h"

using audiotest::TempFolder;
using audiotest::Tone;
using audiotest::WriteSound;

namespace {

// Each test gets its own temporary assets folder with a few sounds, one broken file and one text
// file, and looks them up by path through a new AudioClips. The sounds differ in frame count, so a
// clip's length tells which file was picked. The tests also rely on results being kept: a found
// clip is handed out again as the same object, and a failed name is remembered so that it warns
// only once.
constexpr int PCM16_WAV = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int PCM16_FLAC = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

class AudioClipsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Effects());
    // Frame counts tell the files apart.
    ASSERT_TRUE(WriteSound(Effects() / "Shot.wav", PCM16_WAV, 1, 22050, Tone(1, 22050, 100)));
    // Shares its base name with the WAV above, so that a lookup without an extension has to choose
    // between them.
    ASSERT_TRUE(WriteSound(Effects() / "Shot.flac", PCM16_FLAC, 1, 22050, Tone(1, 22050, 200)));
    ASSERT_TRUE(WriteSound(Effects() / "Hit.flac", PCM16_FLAC, 1, 22050, Tone(1, 22050, 300)));
    // Carries a sound extension but cannot be decoded, so a lookup finds the file and then fails
    // on its contents.
    std::ofstream(Effects() / "Broken.wav", std::ios::binary) << "RIFF but nothing after it";
    std::ofstream(Effects() / "Notes.txt") << "not a sound";
  }
  std::filesystem::path Effects() const { return _folder.Path() / "Sounds" / "Effects"; }

  TempFolder _folder;
};

TEST_F(AudioClipsTest, FindsClipsByNameTryingWavThenOggThenFlac) {
  AudioClips clips(_folder.Path());
  const struct {
    const char* path;
    int64_t frames;
  } cases[] = {{"Sounds/Effects/Shot", 100},
               {"Sounds/Effects/Hit", 300},
               {"Sounds/Effects/Shot.flac", 200},
               {"Sounds/Effects/Hit.flac", 300}};
  LogCapture log;
  for (const auto& c : cases) {
    std::shared_ptr<const AudioClip> clip = clips.Get(c.path);
    ASSERT_NE(clip, nullptr) << c.path;
    EXPECT_EQ(clip->Frames(), c.frames) << c.path;
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
}

TEST_F(AudioClipsTest, DecodesEachFileOnceAndKeepsIt) {
  AudioClips clips(_folder.Path());
  std::shared_ptr<const AudioClip> first = clips.Get("Sounds/Effects/Shot");
  std::shared_ptr<const AudioClip> second = clips.Get("Sounds/Effects/Shot");
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(clips.Count(), 1);

  clips.Clear();
  EXPECT_EQ(clips.Count(), 0);
  EXPECT_EQ(first->Frames(), 100);  // still valid for whoever holds it
  // The first clip is still held here, so its address cannot be reused, and a different pointer
  // proves that the file was decoded again after Clear.
  EXPECT_NE(clips.Get("Sounds/Effects/Shot").get(), first.get());
}

TEST_F(AudioClipsTest, EachBadNameWarnsOnceNamingTheFileAndGivesNull) {
  const struct {
    const char* path;
    const char* named;  // text the warning must contain
  } cases[] = {{"Sounds/Effects/Missing", "Missing"},
               {"Sounds/Effects/Broken", "Broken.wav"},
               {"Sounds/Effects/Notes.txt", "Notes.txt"},
               {"../Outside", "../Outside"},
               {"/etc/passwd", "/etc/passwd"},
               {"", "\"\""}};
  for (const auto& c : cases) {
    // A new cache and a new capture for each row keep the remembered failures and the warning
    // count from carrying over to the next.
    AudioClips clips(_folder.Path());
    LogCapture log;
    EXPECT_EQ(clips.Get(c.path), nullptr) << c.path;
    EXPECT_EQ(clips.Get(c.path), nullptr) << c.path;  // remembered: no second warning
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << c.path << "\n" << log.Text();
    EXPECT_EQ(log.Count(c.named), 1) << c.path << "\n" << log.Text();
    // Failed names are remembered but not counted, so Count reports only clips that really loaded.
    EXPECT_EQ(clips.Count(), 0);
  }
}

TEST_F(AudioClipsTest, NamesListsEachSoundOnceSorted) {
  AudioClips clips(_folder.Path());
  // "Shot" has two files but is listed once, and the text file is left out. "Broken" is listed, so
  // a name here does not promise that Get will return a clip.
  EXPECT_EQ(clips.Names("Sounds/Effects"), (std::vector<std::string>{"Broken", "Hit", "Shot"}));
}

TEST_F(AudioClipsTest, NamesOfAMissingFolderWarnsAndIsEmpty) {
  AudioClips clips(_folder.Path());
  LogCapture log;
  EXPECT_TRUE(clips.Names("Sounds/Nowhere").empty());
  // A mistyped folder would otherwise look the same as an empty one; the warning tells them apart.
  EXPECT_EQ(log.Count("Nowhere"), 1) << log.Text();
}

}  // namespace
