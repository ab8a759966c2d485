// Helpers for the audio tests: a temporary folder, sound files written with libsndfile, tones,
// and the choice of output the voice tests run against.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace audiotest {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    _path = std::filesystem::temp_directory_path() /
            ("starwake-audio-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

/// Interleaved 16-bit samples of a sine per channel (440 Hz left, 660 Hz right) at half scale.
inline std::vector<int16_t> Tone(int channels, int sampleRate, int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const double hz = c == 0 ? 440.0 : 660.0;
      samples[f * channels + c] =
          static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * hz * f / sampleRate)));
    }
  return samples;
}

/// Writes 16-bit samples to `file` in `format` (SF_FORMAT_* major | subtype); true on success.
inline bool WriteSound(const std::filesystem::path& file, int format, int channels, int sampleRate,
                       const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = format;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  const bool ok = sf_writef_short(sf, samples.data(), frames) == frames;
  return sf_close(sf) == 0 && ok;
}

/// Writes float samples (full scale is 1) as a 32-bit float WAV; true on success.
inline bool WriteFloatWav(const std::filesystem::path& file, int sampleRate,
                          const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const auto frames = static_cast<sf_count_t>(samples.size());
  const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
  return sf_close(sf) == 0 && ok;
}

/// A mono clip of `seconds` at 22050 Hz, made in memory.
inline std::shared_ptr<const AudioClip> MonoClip(const std::string& name, float seconds) {
  const int rate = 22050;
  return AudioClip::FromSamples(name, 1, rate,
                                Tone(1, rate, static_cast<int>(std::lround(seconds * rate))));
}

/// Output the voice tests run against. Sounding uses OpenAL's "null" driver (mixes, plays
/// nothing) unless ALSOFT_DRIVERS is already set, so the OpenAL path runs the same on every
/// machine, CI included, and tests make no noise.
enum class Output { Silent, Sounding };

/// Selects OpenAL's null driver for this process unless the caller chose one; must run before
/// the first device opens.
inline void UseNullDriver() {
  setenv("ALSOFT_DRIVERS", "null", 0);
}

/// True when this process runs OpenAL on the null driver (set by UseNullDriver).
inline bool OnNullDriver() {
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  return drivers && std::string(drivers) == "null";
}

inline std::string OutputName(Output output) {
  return output == Output::Silent ? "Silent" : "Sounding";
}

/// Names the output in test failure messages.
inline void PrintTo(Output output, std::ostream* out) {
  *out << OutputName(output);
}

}  // namespace audiotest
