// Decoding sound files into clips, without any output device.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/audio/AudioClip.h"
#include "runtime/core/Log.h"
#include "tests/runtime/audio/AudioTestKit.h"

using audiotest::TempFolder;
using audiotest::Tone;
using audiotest::WriteSound;

namespace {

// The tests write small sound files into a temporary folder, load them back and compare the result
// with the samples that went in. Lossless files have to match sample for sample, while the Vorbis
// file is held only to its shape and loudness. Input that cannot be used must give a null clip and
// a warning, which a log capture opened just before the load counts. Two parameterized suites run
// one test body over a table of files, so a new format or a new kind of broken file is one more
// row.
struct DecodeCase {
  const char* file;
  int format;
  int channels;
  int sampleRate;
  int frames;
};

class AudioClipDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(AudioClipDecodeTest, KeepsEverySampleOfALosslessFile) {
  const DecodeCase& c = GetParam();
  TempFolder folder;
  const auto file = folder.Path() / c.file;
  const std::vector<int16_t> written = Tone(c.channels, c.sampleRate, c.frames);
  ASSERT_TRUE(WriteSound(file, c.format, c.channels, c.sampleRate, written));

  LogCapture log;
  std::shared_ptr<const AudioClip> clip = AudioClip::Load(file);
  ASSERT_NE(clip, nullptr) << log.Text();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
  // The clip is named after the file without folder or extension, so "Mono.wav" and "Mono.flac"
  // both load as "Mono".
  EXPECT_EQ(clip->Name(), file.stem().string());
  EXPECT_EQ(clip->Channels(), c.channels);
  EXPECT_EQ(clip->SampleRate(), c.sampleRate);
  EXPECT_EQ(clip->Frames(), c.frames);
  // The cast makes this a float division; dividing the integers would give 0 for a clip of under a
  // second, such as 11025 / 22050 = 0.5.
  EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.frames) / c.sampleRate);
  // Samples are interleaved, so the size is frames times channels: 4410 stereo frames make 8820
  // values. It is asserted first because the three-iterator comparison below trusts the second
  // range to be long enough.
  ASSERT_EQ(clip->Samples().size(), written.size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), clip->Samples().begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioClipDecodeTest,
    testing::Values(DecodeCase{"Mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 11025},
                    DecodeCase{"Stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410},
                    DecodeCase{"Mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 30000},
                    // Longer than one decode chunk, and not a multiple of it.
                    DecodeCase{"Long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 9001}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the dot is
      // removed. The extension stays, which keeps "Monowav" and "Monoflac" apart.
      std::string name = info.param.file;
      name.erase(name.find('.'), 1);
      return name;
    });

TEST(AudioClipTest, DecodesOggVorbisToTheSameShape) {
  TempFolder folder;
  const auto file = folder.Path() / "Lossy.ogg";
  const int frames = 22050;
  ASSERT_TRUE(WriteSound(file, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, Tone(1, 22050, frames)));

  std::shared_ptr<const AudioClip> clip = AudioClip::Load(file);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->SampleRate(), 22050);
  // The tolerance of 0.01 s is about 220 frames at this rate.
  EXPECT_NEAR(clip->Length(), 1.0f, 0.01f);
  // Lossy, so only the loudness survives: the tone peaks at 16000 of 32767.
  const auto [low, high] = std::minmax_element(clip->Samples().begin(), clip->Samples().end());
  EXPECT_NEAR(*high, 16000, 1500);
  EXPECT_NEAR(*low, -16000, 1500);
}

TEST(AudioClipTest, FloatFilesKeepTheirLoudnessAndClipPastFullScale) {
  TempFolder folder;
  const auto file = folder.Path() / "Float.wav";
  ASSERT_TRUE(audiotest::WriteFloatWav(file, 22050, {0.0f, 0.25f, -0.5f, 1.5f, -2.0f}));

  std::shared_ptr<const AudioClip> clip = AudioClip::Load(file);
  ASSERT_NE(clip, nullptr);
  // Full scale maps to 32768, so 0.25 gives 8192 and -0.5 gives -16384. 1.5 and -2 lie outside the
  // range and stop at the 16-bit limits; without that, the conversion could wrap and flip the
  // sign.
  const std::vector<int16_t> expected = {0, 8192, -16384, 32767, -32768};
  // The form with four iterators compares lengths too, so an extra or missing sample also fails.
  EXPECT_TRUE(
      std::equal(expected.begin(), expected.end(), clip->Samples().begin(), clip->Samples().end()));
}

// Each bad file gives one warning naming it, and no clip.
struct BadFileCase {
  // Serves as both the file name and the test name, so it may hold only characters that GoogleTest
  // accepts.
  const char* name;
  std::string bytes;  // empty with `write` false: the file does not exist
  bool write;
};

class AudioClipBadFileTest : public testing::TestWithParam<BadFileCase> {};

TEST_P(AudioClipBadFileTest, WarnsOnceAndGivesNoClip) {
  const BadFileCase& c = GetParam();
  TempFolder folder;
  const auto file = folder.Path() / (std::string(c.name) + ".wav");
  // With `write` false nothing is created, which separates a missing file from one that exists
  // with zero bytes.
  if (c.write) std::ofstream(file, std::ios::binary) << c.bytes;

  LogCapture log;
  EXPECT_EQ(AudioClip::Load(file), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Text();
  // The warning has to carry the whole path, so that it can be traced to one file.
  EXPECT_EQ(log.Count(file.string()), 1) << log.Text();
}

// Writes a whole WAV file, reads it back and keeps the first 20 bytes, fewer than the 44 of a
// plain PCM WAV header. The bytes are copied out before the temporary folder goes. It runs while
// the test table is being built, outside any test, and returns a value, so ASSERT macros cannot be
// used in it.
std::string TruncatedWavHeader() {
  TempFolder folder;
  const auto file = folder.Path() / "Whole.wav";
  WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, Tone(1, 22050, 100));
  std::ifstream in(file, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  return bytes.substr(0, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioClipBadFileTest,
    testing::Values(BadFileCase{"Missing", "", false}, BadFileCase{"Empty", "", true},
                    BadFileCase{"Text", std::string(400, 'x') + " not a sound at all", true},
                    BadFileCase{"Truncated", TruncatedWavHeader(), true}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST(AudioClipTest, RefusesFilesWithMoreThanTwoChannels) {
  TempFolder folder;
  const auto file = folder.Path() / "Surround.wav";
  // The 400 values of the mono tone are written as 4 channels, which makes a valid file of 100
  // frames. The channel count is then the only reason to refuse it.
  ASSERT_TRUE(WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 22050, Tone(1, 22050, 400)));

  LogCapture log;
  EXPECT_EQ(AudioClip::Load(file), nullptr);
  EXPECT_EQ(log.Count("4 channels"), 1) << log.Text();
}

TEST(AudioClipTest, FromSamplesChecksTheShape) {
  struct Case {
    int channels;
    int rate;
    size_t samples;
    bool valid;
  };
  // Valid means one or two channels, a rate above zero, and at least one sample in whole frames.
  // Each bad row breaks one rule: 9 samples do not divide into 2 channels, while the 9 samples in
  // 3 channels do divide evenly and fail on the channel count alone.
  const Case cases[] = {{1, 22050, 10, true}, {2, 44100, 10, true},  {2, 44100, 9, false},
                        {3, 22050, 9, false}, {0, 22050, 10, false}, {1, 0, 10, false},
                        {1, 22050, 0, false}};
  for (const Case& c : cases) {
    LogCapture log;
    auto clip = AudioClip::FromSamples("Made", c.channels, c.rate,
                                       std::vector<int16_t>(c.samples, int16_t{7}));
    EXPECT_EQ(clip != nullptr, c.valid) << c.channels << " channels, " << c.samples << " samples";
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.valid ? 0 : 1);
    if (clip) {
      // 10 samples are 10 frames in mono and 5 in stereo.
      EXPECT_EQ(clip->Frames(), static_cast<int64_t>(c.samples) / c.channels);
    }
  }
}

}  // namespace
