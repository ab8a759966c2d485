// AudioClip: one decoded sound, kept in memory as interleaved 16-bit PCM (mono or stereo). Clips
// are immutable and shared: voices hold them by shared_ptr, so a clip outlives every playback of
// it. The OpenAL buffer is made on first play by the device that plays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

class AudioDevice;

class AudioClip {
 public:
  /// Longest clip accepted, in seconds; longer files are refused rather than filling memory.
  static constexpr float MAX_SECONDS = 600.0f;

  /// Decodes a wav, ogg or flac file; logs one warning naming the file and returns null on failure.
  static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& file);
  /// The same without the warning: on failure returns null and puts the reason in `why`.
  static std::shared_ptr<const AudioClip> Decode(const std::filesystem::path& file,
                                                 std::string* why);
  /// Wraps interleaved samples made in code; logs one warning and returns null when they are
  /// not 1 or 2 channels, have no frames, or do not divide into whole frames.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels,
                                                      int sampleRate, std::vector<int16_t> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// The clip's name: the file name without folder and extension, or the name given.
  const std::string& Name() const { return _name; }
  /// 1 for mono, 2 for stereo.
  int Channels() const { return _channels; }
  /// Frames per second.
  int SampleRate() const { return _sampleRate; }
  /// Number of frames (one sample per channel each).
  int64_t Frames() const { return static_cast<int64_t>(_samples.size()) / _channels; }
  /// Playing time at pitch 1, in seconds.
  float Length() const { return static_cast<float>(Frames()) / static_cast<float>(_sampleRate); }
  /// Interleaved samples, Frames() * Channels() of them.
  std::span<const int16_t> Samples() const { return _samples; }

 private:
  friend class AudioDevice;
  AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

  std::string _name;
  int _channels;
  int _sampleRate;
  std::vector<int16_t> _samples;
  // OpenAL buffer made by `_bufferOwner` on first play; both cleared when that device closes.
  mutable unsigned _buffer = 0;
  mutable AudioDevice* _bufferOwner = nullptr;
};
