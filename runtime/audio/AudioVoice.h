// AudioVoice: one playing sound source, owning its OpenAL source (made on first play). It plays
// one clip at a time (Play/Pause/Stop, optional loop) and fires overlapping one-shots through the
// device's pool. A 3D voice fades linearly from its reference distance to silence at its maximum
// distance from the listener. Without a sounding device it keeps the same state, silently.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "runtime/audio/AudioDevice.h"

class AudioClip;

class AudioVoice {
 public:
  /// Distance (metres) within which a 3D voice plays at full volume, by default.
  static constexpr float DEFAULT_REFERENCE_DISTANCE = 1.0f;
  /// Distance (metres) at which a 3D voice has faded out, by default.
  static constexpr float DEFAULT_MAX_DISTANCE = 10.0f;
  /// Pitch range; 1 is the clip's own speed, 2 an octave up and twice as fast.
  static constexpr float MIN_PITCH = 0.01f;
  static constexpr float MAX_PITCH = 3.0f;

  /// Attaches to `device` (the current one by default); with none, the voice keeps its state but
  /// its clock never moves.
  explicit AudioVoice(AudioDevice* device = AudioDevice::Current());
  /// Stops the voice's clip; its one-shots play on to their end.
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  /// The device this voice plays on; null once that device has closed.
  AudioDevice* Device() const { return _device; }

  /// Sets the clip Play() uses; stops the current clip (one-shots go on).
  void SetClip(std::shared_ptr<const AudioClip> clip);
  /// The clip Play() uses; may be null.
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  /// Sets the volume, clamped to 0..1; applies at once to the clip and the one-shots playing.
  void SetVolume(float volume);
  /// Volume, 0..1.
  float Volume() const { return _volume; }
  /// Sets the pitch, clamped to MIN_PITCH..MAX_PITCH; it also scales how fast playback time runs.
  void SetPitch(float pitch);
  /// Pitch, MIN_PITCH..MAX_PITCH.
  float Pitch() const { return _pitch; }
  /// Makes the clip start over at its end instead of stopping; takes effect at once.
  void SetLoop(bool loop);
  /// Whether the clip loops.
  bool Loop() const { return _loop; }
  /// Switches between 2D (same volume everywhere, no panning) and 3D (positioned, distance fade).
  void SetSpatial(bool spatial);
  /// Whether the voice is 3D.
  bool Spatial() const { return _spatial; }
  /// Moves the voice (world coordinates, metres); only heard when 3D.
  void SetPosition(glm::vec3 position);
  /// Position in world coordinates.
  glm::vec3 Position() const { return _position; }
  /// Sets the fade: full volume up to `reference` metres, silent from `max` on; `reference` is
  /// kept at 0 or more and `max` a little beyond it.
  void SetDistances(float reference, float max);
  /// Distance (metres) up to which a 3D voice plays at full volume.
  float ReferenceDistance() const { return _referenceDistance; }
  /// Distance (metres) from which a 3D voice is silent.
  float MaxDistance() const { return _maxDistance; }
  /// Fraction of the volume left after the distance fade at the listener's position: 1 for 2D.
  float DistanceGain() const;

  /// Plays the clip from its start (restarting it if playing or paused); nothing without a clip.
  void Play();
  /// Stops the clip and this voice's one-shots; time goes back to 0.
  void Stop();
  /// Holds the clip and this voice's one-shots where they are.
  void Pause();
  /// Resumes what Pause() held.
  void UnPause();
  /// True while the clip plays (not while paused, not after a non-looping clip ended).
  bool IsPlaying() const { return _state == State::Playing; }
  /// True while the clip is held by Pause().
  bool IsPaused() const { return _state == State::Paused; }
  /// Seconds into the clip (clip time: runs `pitch` times as fast as real time).
  float Time() const { return _time; }

  /// Plays `clip` once at `volume` (0..1) times the voice's volume, from the voice's position,
  /// overlapping the clip and earlier one-shots; allocates nothing once the device is warm.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume = 1.0f);
  /// This voice's one-shots playing now.
  int ActiveOneShots() const;

 private:
  friend class AudioDevice;
  enum class State { Stopped, Playing, Paused };

  bool Sounding() const { return _device && !_device->Silent(); }
  bool EnsureSource();
  void ReleaseSource();
  void StopClip();
  void ApplySettings();
  // Called by the device.
  void Advance(float realDt);
  void DetachFromDevice();

  AudioDevice* _device;
  unsigned _source = 0;
  bool _sourceFailed = false;
  std::shared_ptr<const AudioClip> _clip;
  State _state = State::Stopped;
  float _time = 0;
  float _volume = 1;
  float _pitch = 1;
  bool _loop = false;
  bool _spatial = false;
  glm::vec3 _position{0, 0, 0};
  float _referenceDistance = DEFAULT_REFERENCE_DISTANCE;
  float _maxDistance = DEFAULT_MAX_DISTANCE;
};
