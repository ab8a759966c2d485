/*
 * Plays one clip on an OpenAL source while keeping its own state and clock, so playing, pausing,
 * looping and ending work the same when there is no source. Setters store a checked value first,
 * then pass it through the device to the source and the one-shots. The source is made by the first
 * play that can sound and is reused by later ones. The device moves the clock through Advance, and
 * either side may go first: the destructor detaches the voice, or DetachFromDevice clears the
 * pointer.
 */
#include "runtime/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "runtime/audio/AlSupport.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/Log.h"

using alsupport::Check;

AudioVoice::AudioVoice(AudioDevice* device) : _device(device) {
  if (_device) _device->Attach(this);
}

AudioVoice::~AudioVoice() {
  // A device that went first has already had the source freed and the pointer cleared by
  // DetachFromDevice, so nothing is left to undo.
  if (!_device) return;
  _device->OrphanOneShots(*this);
  ReleaseSource();
  _device->Detach(this);
}

void AudioVoice::DetachFromDevice() {
  ReleaseSource();
  _state = State::Stopped;
  _time = 0;
  _device = nullptr;
}

bool AudioVoice::EnsureSource() {
  // Once making a source has failed, later plays return here without asking OpenAL again.
  if (!Sounding() || _sourceFailed) return false;
  if (_source) return true;
  alGenSources(1, &_source);
  if (!Check("making a voice's source")) {
    // Reported once per voice; the voice carries on silently.
    Log::Warning("audio: out of OpenAL sources, a voice plays silent");
    _sourceFailed = true;
    _source = 0;
    return false;
  }
  // Settings may have been stored before the source existed, so the new source is given them here.
  _device->ConfigureSource(_source, *this, _volume);
  return true;
}

void AudioVoice::ReleaseSource() {
  if (!_source) return;
  alSourceStop(_source);
  alSourcei(_source, AL_BUFFER, 0);
  alDeleteSources(1, &_source);
  Check("freeing a voice's source");
  _source = 0;
}

void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip) {
  StopClip();
  // Detach the buffer before dropping the clip: freeing a buffer still on a source fails.
  if (_source) {
    alSourcei(_source, AL_BUFFER, 0);
    Check("clearing a voice's clip");
  }
  _clip = std::move(clip);
}

void AudioVoice::SetVolume(float volume) {
  // std::clamp would let NaN through. Any non-finite volume becomes silence, so even infinity
  // gives 0 rather than 1.
  _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  ApplySettings();
}

void AudioVoice::SetPitch(float pitch) {
  _pitch = std::isfinite(pitch) ? std::clamp(pitch, MIN_PITCH, MAX_PITCH) : 1.0f;
  ApplySettings();
}

void AudioVoice::SetLoop(bool loop) {
  _loop = loop;
  // Without a source the flag is just kept; Play() hands it over when it starts one.
  if (!_source) return;
  alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  Check("setting a voice's loop");
}

void AudioVoice::SetSpatial(bool spatial) {
  _spatial = spatial;
  ApplySettings();
}

void AudioVoice::SetPosition(glm::vec3 position) {
  _position = position;
  ApplySettings();
}

void AudioVoice::SetDistances(float reference, float max) {
  // The reference is settled first because the maximum is bounded from it: (5, 3) is kept as 5 and
  // 5.01.
  _referenceDistance = std::max(reference, 0.0f);
  // OpenAL's linear model divides by (max - reference).
  _maxDistance = std::max(max, _referenceDistance + 0.01f);
  ApplySettings();
}

float AudioVoice::DistanceGain() const {
  if (!_spatial) return 1.0f;
  const glm::vec3 listener = _device ? _device->ListenerPosition() : glm::vec3(0);
  // Same curve as OpenAL's AL_LINEAR_DISTANCE_CLAMPED with a roll-off factor of 1.
  const float distance =
      std::clamp(glm::distance(_position, listener), _referenceDistance, _maxDistance);
  // With distances 1 and 10, a listener 4 away gets 1 - 3/9, about 0.67.
  return 1.0f - (distance - _referenceDistance) / (_maxDistance - _referenceDistance);
}

void AudioVoice::ApplySettings() {
  if (!_device) return;
  _device->ConfigureSource(_source, *this, _volume);
  _device->RefreshOneShots(*this);
}

void AudioVoice::Play() {
  if (!_clip) return;
  // State and clock are set before the source is tried, so a silent voice still counts as playing
  // and ends on time.
  _state = State::Playing;
  _time = 0;
  if (!EnsureSource()) return;
  // OpenAL refuses a new buffer on a source that is playing or paused, so a restart has to stop it
  // first.
  alSourceStop(_source);
  alSourcei(_source, AL_BUFFER, static_cast<ALint>(_device->BufferFor(*_clip)));
  alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(_source);
  Check("starting a voice");
}

void AudioVoice::StopClip() {
  _state = State::Stopped;
  _time = 0;
  if (!_source) return;
  alSourceStop(_source);
  Check("stopping a voice");
}

void AudioVoice::Stop() {
  StopClip();
  if (_device) _device->StopOneShots(*this);
}

void AudioVoice::Pause() {
  // Only a playing clip becomes paused, so UnPause() cannot start one that was stopped.
  if (_state == State::Playing) {
    _state = State::Paused;
    if (_source) {
      alSourcePause(_source);
      Check("pausing a voice");
    }
  }
  if (_device) _device->PauseOneShots(*this, true);
}

void AudioVoice::UnPause() {
  if (_state == State::Paused) {
    _state = State::Playing;
    if (_source) {
      alSourcePlay(_source);
      Check("resuming a voice");
    }
  }
  if (_device) _device->PauseOneShots(*this, false);
}

void AudioVoice::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
  if (!clip || !_device) return;
  _device->StartOneShot(*this, clip, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
}

int AudioVoice::ActiveOneShots() const {
  return _device ? _device->CountOneShots(*this) : 0;
}

void AudioVoice::Advance(float realDt) {
  if (_state != State::Playing || !_clip) return;
  _time += realDt * _pitch;
  const float length = _clip->Length();
  if (_time < length) return;
  // Looping keeps the overshoot: a 2 s clip that reaches 2.1 goes on from 0.1.
  if (_loop)
    _time = std::fmod(_time, length);
  else
    StopClip();
}
