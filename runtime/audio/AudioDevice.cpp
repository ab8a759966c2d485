/*
 * Keeps the logical state of playback apart from the OpenAL objects that make it audible. Each
 * operation updates the pool of one-shots first and touches OpenAL only when an output is open, so
 * a silent device runs through the same states. Voices register themselves and are advanced from
 * Update, while one-shots live in a fixed pool where a null clip marks a free slot. Clip samples
 * are uploaded on first use and tracked in a list, so that either the clip or the device can go
 * first and still free the buffer exactly once.
 */
#include "runtime/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "runtime/audio/AlSupport.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Log.h"
#include "runtime/platform/QuietStderr.h"

using alsupport::Check;
using alsupport::ToAl;

namespace {
// Not an owner: the destructor resets it when the current device goes away.
AudioDevice* g_current = nullptr;
}  // namespace

struct AudioDevice::Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // AL_SOFT_source_spatialize lets a 3D stereo clip be positioned and a 2D one stay stereo.
  bool spatializeExtension = false;
};

std::unique_ptr<AudioDevice> AudioDevice::Open(bool wantSound, std::string_view deviceName) {
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  std::string why = "sound is off";
  // When sound is not wanted, OpenOutput is never called and the reason above stays as the one
  // logged.
  if (wantSound && device->OpenOutput(deviceName, why)) {
    const ALCchar* name = alcGetString(device->_output->device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("audio: playing on ") + (name ? name : "the default output"));
  } else {
    Log::Info("audio: " + why + ", running silent");
  }
  if (!g_current) g_current = device.get();
  return device;
}

// One-shots and voices let go while the output is still open. The loop runs over a copy of the
// list, so a voice that removes itself while detaching cannot disturb the iteration.
AudioDevice::~AudioDevice() {
  for (OneShot& shot : _oneShots) ReleaseOneShot(shot);
  for (AudioVoice* voice : std::vector<AudioVoice*>(_voices)) voice->DetachFromDevice();
  _voices.clear();
  CloseOutput();
  if (g_current == this) g_current = nullptr;
}

AudioDevice* AudioDevice::Current() {
  return g_current;
}

void AudioDevice::SetCurrent(AudioDevice* device) {
  g_current = device;
}

// Brings the output up in stages: device, context, then the pool's sources. A failure at any stage
// undoes the earlier ones and leaves the device silent, with the reason in `why`.
bool AudioDevice::OpenOutput(std::string_view deviceName, std::string& why) {
  // OpenAL has one current context per process; a second output would steal the first's.
  if (alcGetCurrentContext()) {
    why = "the output is already in use by another audio device";
    return false;
  }
  const std::string name(deviceName);
  auto output = std::make_unique<Output>();
  {
    // ALSA and OpenAL print their own lines while probing; the game says the outcome in one.
    QuietStderr quiet;
    // A null name asks OpenAL for its default device.
    output->device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
  }
  if (!output->device) {
    why = name.empty() ? "no output device" : "no output device named \"" + name + "\"";
    return false;
  }
  output->context = alcCreateContext(output->device, nullptr);
  if (!output->context || !alcMakeContextCurrent(output->context)) {
    if (output->context) alcDestroyContext(output->context);
    alcCloseDevice(output->device);
    why = "the output device would not start";
    return false;
  }
  output->spatializeExtension = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
  // Stored before the remaining steps because CloseOutput and ApplyListener do nothing without it.
  _output = std::move(output);
  // Drops any earlier error, so the check on the sources does not report something they did not
  // cause.
  alGetError();
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  // A factor of zero turns off Doppler pitch shifts.
  alDopplerFactor(0.0f);
  for (OneShot& shot : _oneShots) alGenSources(1, &shot.source);
  const bool sourcesMade =
      Check("making the one-shot sources") &&
      std::all_of(_oneShots.begin(), _oneShots.end(), [](const OneShot& s) { return s.source; });
  if (!sourcesMade) {
    CloseOutput();
    why = "the output device refused its sources";
    return false;
  }
  ApplyListener();
  return true;
}

// The order matters: OpenAL will not delete a buffer that a source still uses, so sources go
// before buffers, and both need the context, which goes after them. Clearing the owner in each
// clip keeps its destructor from calling back into this device.
void AudioDevice::CloseOutput() {
  if (!_output) return;
  for (OneShot& shot : _oneShots) {
    if (shot.source) alDeleteSources(1, &shot.source);
    shot.source = 0;
  }
  for (const AudioClip* clip : _uploaded) {
    alDeleteBuffers(1, &clip->_buffer);
    clip->_buffer = 0;
    clip->_bufferOwner = nullptr;
  }
  _uploaded.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(_output->context);
  alcCloseDevice(_output->device);
  _output.reset();
}

void AudioDevice::SetListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
  _listenerPosition = position;
  // Both directions are replaced together or not at all, since normalizing a zero vector would
  // divide by zero.
  if (glm::length(forward) > 1e-6f && glm::length(up) > 1e-6f) {
    _listenerForward = glm::normalize(forward);
    _listenerUp = glm::normalize(up);
  }
  ApplyListener();
}

void AudioDevice::SetVolume(float volume) {
  // Clamp would let NaN through, so any non-finite volume becomes silence.
  _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  ApplyListener();
}

void AudioDevice::ApplyListener() {
  if (!_output) return;
  ALfloat position[3];
  ALfloat orientation[6];
  ToAl(_listenerPosition, position);
  ToAl(_listenerForward, orientation);
  ToAl(_listenerUp, orientation + 3);
  alListenerfv(AL_POSITION, position);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, _volume);
  Check("placing the listener");
}

void AudioDevice::Update(float realDt) {
  if (!(realDt > 0.0f) || !std::isfinite(realDt)) return;
  for (AudioVoice* voice : _voices) voice->Advance(realDt);
  for (OneShot& shot : _oneShots) {
    if (!shot.clip || shot.paused) continue;
    // The end is found by this clock, not by asking OpenAL, so it also works when silent. At pitch
    // 2, a 2 second clip is released after 1 second of real time.
    shot.time += realDt * shot.pitch;
    if (shot.time >= shot.clip->Length()) ReleaseOneShot(shot);
  }
}

int AudioDevice::ActiveOneShots() const {
  return static_cast<int>(std::count_if(_oneShots.begin(), _oneShots.end(),
                                        [](const OneShot& shot) { return shot.clip != nullptr; }));
}

void AudioDevice::Detach(AudioVoice* voice) {
  _voices.erase(std::remove(_voices.begin(), _voices.end(), voice), _voices.end());
}

unsigned AudioDevice::BufferFor(const AudioClip& clip) {
  if (!_output) return 0;
  if (clip._bufferOwner == this) return clip._buffer;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const auto bytes = static_cast<ALsizei>(clip.Samples().size_bytes());
  alBufferData(buffer, format, clip.Samples().data(), bytes, clip.SampleRate());
  // On failure the clip stays unmarked, so the next play tries the upload again. The 0 returned is
  // OpenAL's "no buffer".
  if (!Check(("uploading clip " + clip.Name()).c_str())) {
    alDeleteBuffers(1, &buffer);
    alGetError();
    return 0;
  }
  clip._buffer = buffer;
  clip._bufferOwner = this;
  _uploaded.push_back(&clip);
  return buffer;
}

// Reached from the clip's destructor. The entry must leave the upload list here, or CloseOutput
// would later follow a pointer to a dead clip.
void AudioDevice::ReleaseBuffer(const AudioClip& clip) {
  if (clip._bufferOwner != this) return;
  if (_output) {
    alDeleteBuffers(1, &clip._buffer);
    Check("freeing a clip");
  }
  clip._buffer = 0;
  clip._bufferOwner = nullptr;
  _uploaded.erase(std::remove(_uploaded.begin(), _uploaded.end(), &clip), _uploaded.end());
}

void AudioDevice::ConfigureSource(unsigned source, const AudioVoice& voice, float gain) const {
  if (!_output || !source) return;
  const bool spatial = voice.Spatial();
  ALfloat position[3] = {0, 0, 0};
  // A 2D voice sits on the listener, so the distance fade and panning never touch it.
  if (spatial) ToAl(voice.Position(), position);
  // With a relative source the position counts from the listener, so the zero vector puts it
  // exactly there.
  alSourcei(source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  alSourcefv(source, AL_POSITION, position);
  alSourcef(source, AL_REFERENCE_DISTANCE, voice.ReferenceDistance());
  alSourcef(source, AL_MAX_DISTANCE, voice.MaxDistance());
  alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcef(source, AL_GAIN, gain);
  alSourcef(source, AL_PITCH, voice.Pitch());
  if (_output->spatializeExtension)
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, spatial ? AL_TRUE : AL_FALSE);
  Check("setting up a source");
}

// Returns a slot with no clip, releasing one first if needed. Serials only grow, so the lowest is
// the shot started first: among 7, 5 and 9, the one with 5 gives way.
AudioDevice::OneShot& AudioDevice::TakeOneShot() {
  auto free = std::find_if(_oneShots.begin(), _oneShots.end(),
                           [](const OneShot& shot) { return shot.clip == nullptr; });
  if (free != _oneShots.end()) return *free;
  // Pool full: the newest sound matters more than the tail of the oldest.
  OneShot& oldest =
      *std::min_element(_oneShots.begin(), _oneShots.end(),
                        [](const OneShot& a, const OneShot& b) { return a.serial < b.serial; });
  ReleaseOneShot(oldest);
  return oldest;
}

// The shot is recorded in full before the output check, so Update can time it and the counts
// include it on a silent device too.
void AudioDevice::StartOneShot(const AudioVoice& owner,
                               const std::shared_ptr<const AudioClip>& clip, float volume) {
  OneShot& shot = TakeOneShot();
  shot.clip = clip;
  shot.owner = &owner;
  shot.volume = volume;
  shot.pitch = owner.Pitch();
  shot.time = 0;
  shot.paused = false;
  shot.serial = ++_oneShotSerial;
  if (!_output) return;
  ConfigureSource(shot.source, owner, owner.Volume() * volume);
  alSourcei(shot.source, AL_LOOPING, AL_FALSE);
  // If the upload failed this attaches no buffer: nothing is heard, but the slot is still
  // reclaimed once the clip's length has passed.
  alSourcei(shot.source, AL_BUFFER, static_cast<ALint>(BufferFor(*clip)));
  alSourcePlay(shot.source);
  Check("starting a one-shot");
}

// Does nothing on a free slot, so callers need not check first.
void AudioDevice::ReleaseOneShot(OneShot& shot) {
  if (!shot.clip) return;
  if (_output) {
    alSourceStop(shot.source);
    alSourcei(shot.source, AL_BUFFER, 0);
    Check("ending a one-shot");
  }
  shot.owner = nullptr;
  shot.paused = false;
  shot.clip.reset();  // may free the clip, which releases its buffer: the source is clear of it
}

void AudioDevice::PauseOneShots(const AudioVoice& owner, bool pause) {
  for (OneShot& shot : _oneShots) {
    // Shots already in the wanted state are skipped, because alSourcePlay on a source that is
    // playing would start it again from the beginning.
    if (!shot.clip || shot.owner != &owner || shot.paused == pause) continue;
    shot.paused = pause;
    if (!_output) continue;
    if (pause)
      alSourcePause(shot.source);
    else
      alSourcePlay(shot.source);
    Check("pausing a one-shot");
  }
}

void AudioDevice::StopOneShots(const AudioVoice& owner) {
  for (OneShot& shot : _oneShots)
    if (shot.owner == &owner) ReleaseOneShot(shot);
}

// Brings running shots in line with the voice's present settings. The shot's own volume is kept
// apart for this: a voice at 0.5 with a shot at 0.8 gives a gain of 0.4.
void AudioDevice::RefreshOneShots(const AudioVoice& owner) {
  for (OneShot& shot : _oneShots) {
    if (!shot.clip || shot.owner != &owner) continue;
    shot.pitch = owner.Pitch();
    ConfigureSource(shot.source, owner, owner.Volume() * shot.volume);
  }
}

void AudioDevice::OrphanOneShots(const AudioVoice& owner) {
  // Playing shots finish on their own; a held one would have no one left to resume it.
  for (OneShot& shot : _oneShots) {
    if (shot.owner != &owner) continue;
    if (shot.paused) ReleaseOneShot(shot);
    // Owners are matched by address, so a pointer left behind could match a later voice created in
    // the same place.
    shot.owner = nullptr;
  }
}

int AudioDevice::CountOneShots(const AudioVoice& owner) const {
  return static_cast<int>(std::count_if(
      _oneShots.begin(), _oneShots.end(),
      [&owner](const OneShot& shot) { return shot.clip != nullptr && shot.owner == &owner; }));
}
