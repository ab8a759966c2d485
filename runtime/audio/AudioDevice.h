// AudioDevice: the program's sound output and the clock of every voice. It opens the default
// OpenAL output, or runs silent when there is none or silence was asked for; voices and one-shots
// keep the same logical state either way (playing, paused, time into the clip), so game code and
// tests behave alike with and without speakers. Single-threaded: use it from the frame loop only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

class AudioClip;
class AudioVoice;

class AudioDevice {
 public:
  /// OpenAL sources kept for overlapping one-shots; a shot past this many replaces the oldest.
  static constexpr int ONE_SHOT_VOICES = 32;

  /// Opens the default output (or the one named `deviceName`) when `wantSound`; otherwise, or when
  /// no output opens, runs silent. Logs exactly one info line saying which. Becomes Current() when
  /// no device is current.
  static std::unique_ptr<AudioDevice> Open(bool wantSound, std::string_view deviceName = {});
  /// Stops every sound, detaches the voices still alive (they stay usable, silent and stopped)
  /// and closes the output; clears Current() if it is this device.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// The device new voices attach to by default; null when none is set.
  static AudioDevice* Current();
  /// Makes `device` current (null clears it); ownership stays with the caller.
  static void SetCurrent(AudioDevice* device);

  /// True when nothing can be heard: no output opened, or silence was asked for.
  bool Silent() const { return _output == nullptr; }
  /// Places the listener in world coordinates (metres, y up, forward +z); a zero forward or up
  /// keeps the previous orientation.
  void SetListener(glm::vec3 position, glm::vec3 forward = {0, 0, 1}, glm::vec3 up = {0, 1, 0});
  /// Listener position in world coordinates.
  glm::vec3 ListenerPosition() const { return _listenerPosition; }
  /// Listener forward direction (unit length).
  glm::vec3 ListenerForward() const { return _listenerForward; }
  /// Sets the volume of everything heard, clamped to 0..1.
  void SetVolume(float volume);
  /// Overall volume, 0..1.
  float Volume() const { return _volume; }

  /// Advances every voice and one-shot by `realDt` seconds of real time (scaled by each voice's
  /// pitch), stops clips that reach their end and reclaims finished one-shots. Once per frame;
  /// zero, negative or non-finite steps are ignored.
  void Update(float realDt);
  /// One-shots playing now, over all voices.
  int ActiveOneShots() const;

 private:
  friend class AudioVoice;
  friend class AudioClip;

  // OpenAL handles, present only while sound is on.
  struct Output;
  // One pooled source for a fire-and-forget playback; `owner` is null once its voice is gone.
  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    const AudioVoice* owner = nullptr;
    unsigned source = 0;
    float volume = 1;
    float pitch = 1;
    float time = 0;
    uint64_t serial = 0;
    bool paused = false;
  };

  AudioDevice() = default;
  bool OpenOutput(std::string_view deviceName, std::string& why);
  void CloseOutput();
  void ApplyListener();

  // Called by AudioVoice.
  void Attach(AudioVoice* voice) { _voices.push_back(voice); }
  void Detach(AudioVoice* voice);
  unsigned BufferFor(const AudioClip& clip);
  void ConfigureSource(unsigned source, const AudioVoice& voice, float gain) const;
  void StartOneShot(const AudioVoice& owner, const std::shared_ptr<const AudioClip>& clip,
                    float volume);
  void PauseOneShots(const AudioVoice& owner, bool pause);
  void StopOneShots(const AudioVoice& owner);
  void RefreshOneShots(const AudioVoice& owner);
  void OrphanOneShots(const AudioVoice& owner);
  int CountOneShots(const AudioVoice& owner) const;
  // Called by AudioClip when it dies while its buffer lives.
  void ReleaseBuffer(const AudioClip& clip);

  OneShot& TakeOneShot();
  void ReleaseOneShot(OneShot& shot);

  std::unique_ptr<Output> _output;
  std::vector<AudioVoice*> _voices;
  std::vector<const AudioClip*> _uploaded;
  std::array<OneShot, ONE_SHOT_VOICES> _oneShots;
  uint64_t _oneShotSerial = 0;
  glm::vec3 _listenerPosition{0, 0, 0};
  glm::vec3 _listenerForward{0, 0, 1};
  glm::vec3 _listenerUp{0, 1, 0};
  float _volume = 1;
};
