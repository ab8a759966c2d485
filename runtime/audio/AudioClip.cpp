#include "runtime/audio/AudioClip.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#else
#include <sndfile.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "runtime/audio/AudioDevice.h"
#include "runtime/core/Log.h"

namespace {

void WarnFile(const std::filesystem::path& file, const std::string& why) {
  Log::Warning("audio: cannot load sound " + file.string() + ": " + why);
}

#ifndef __EMSCRIPTEN__
// Frames decoded per read; big enough to keep libsndfile calls few, small enough for the stack.
constexpr int CHUNK_FRAMES = 4096;

// Closes the libsndfile handle on every return path.
struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Full-scale float to 16-bit: exact for 16-bit sources (libsndfile divides them by 32768),
// clipped for float sources that go past full scale.
int16_t ToPcm16(float value) {
  const float scaled = std::round(value * 32768.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Reads every frame of an opened file; false (with a warning) on a decode error or an oversize
// file.
bool ReadAll(SNDFILE* sf, const SF_INFO& info, std::vector<int16_t>& samples, std::string* why) {
  const int64_t maxFrames = static_cast<int64_t>(AudioClip::MAX_SECONDS) * info.samplerate;
  if (info.frames > 0)
    samples.reserve(static_cast<size_t>(std::min<int64_t>(info.frames, maxFrames) * info.channels));
  // Floats, not shorts: libsndfile's short reads of float files either truncate or rescale to
  // the file's peak, and neither keeps the loudness the file was authored at.
  std::array<float, CHUNK_FRAMES * 2> chunk;
  for (;;) {
    const sf_count_t got = sf_readf_float(sf, chunk.data(), CHUNK_FRAMES);
    if (got <= 0) break;
    const auto count = static_cast<size_t>(got * info.channels);
    for (size_t i = 0; i < count; ++i) samples.push_back(ToPcm16(chunk[i]));
    if (static_cast<int64_t>(samples.size()) / info.channels > maxFrames) {
      *why = "longer than " + std::to_string(static_cast<int>(AudioClip::MAX_SECONDS)) + " seconds";
      return false;
    }
  }
  if (sf_error(sf) != SF_ERR_NO_ERROR) {
    *why = sf_strerror(sf);
    return false;
  }
  return true;
}
#endif

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : _name(std::move(name)),
      _channels(channels),
      _sampleRate(sampleRate),
      _samples(std::move(samples)) {}

AudioClip::~AudioClip() {
  if (_bufferOwner) _bufferOwner->ReleaseBuffer(*this);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::string why;
  std::shared_ptr<const AudioClip> clip = Decode(file, &why);
  if (!clip) WarnFile(file, why);
  return clip;
}

#ifdef __EMSCRIPTEN__
// The browser build has no libsndfile: SDL decodes WAV files (PCM, IEEE float, ADPCM) and
// converts them to 16-bit samples here.
std::shared_ptr<const AudioClip> AudioClip::Decode(const std::filesystem::path& file,
                                                   std::string* why) {
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &wav, &data, &bytes)) {
    *why = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
  if (wav.channels < 1 || wav.channels > 2) {
    *why = std::to_string(wav.channels) + " channels (only mono and stereo play)";
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels,
                        wav.freq) < 0) {
    *why = SDL_GetError();
    return nullptr;
  }
  std::vector<Uint8> buffer(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult));
  std::copy(data, data + bytes, buffer.begin());
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    *why = SDL_GetError();
    return nullptr;
  }
  const size_t count = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(int16_t);
  if (count / static_cast<size_t>(wav.channels) >
      static_cast<size_t>(MAX_SECONDS * static_cast<float>(wav.freq))) {
    *why = "longer than " + std::to_string(static_cast<int>(MAX_SECONDS)) + " seconds";
    return nullptr;
  }
  std::vector<int16_t> samples(count - count % static_cast<size_t>(wav.channels));
  std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
  if (samples.empty()) {
    *why = "it holds no sound";
    return nullptr;
  }
  return std::shared_ptr<const AudioClip>(
      new AudioClip(file.stem().string(), wav.channels, wav.freq, std::move(samples)));
}
#else
std::shared_ptr<const AudioClip> AudioClip::Decode(const std::filesystem::path& file,
                                                   std::string* why) {
  SF_INFO info{};
  SndFilePtr sf(sf_open(file.c_str(), SFM_READ, &info));
  if (!sf) {
    *why = sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2) {
    *why = std::to_string(info.channels) + " channels (only mono and stereo play)";
    return nullptr;
  }
  if (info.samplerate <= 0) {
    *why = "no sample rate";
    return nullptr;
  }
  std::vector<int16_t> samples;
  if (!ReadAll(sf.get(), info, samples, why)) return nullptr;
  if (samples.empty()) {
    *why = "it holds no sound";
    return nullptr;
  }
  return std::shared_ptr<const AudioClip>(
      new AudioClip(file.stem().string(), info.channels, info.samplerate, std::move(samples)));
}
#endif

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels,
                                                        int sampleRate,
                                                        std::vector<int16_t> samples) {
  const bool shapeOk = (channels == 1 || channels == 2) && sampleRate > 0 && !samples.empty() &&
                       samples.size() % static_cast<size_t>(channels) == 0;
  if (!shapeOk) {
    Log::Warning("audio: clip \"" + name +
                 "\" needs 1 or 2 channels, a sample rate and whole frames");
    return nullptr;
  }
  return std::shared_ptr<const AudioClip>(
      new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}
