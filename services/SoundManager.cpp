/*
 * Turns play requests into voices, one per clip name plus key, and runs a separate looping voice
 * for music. The PlayEffect overloads and PlayCue fill a SoundEffectSetup and meet in _PlayEffect,
 * which checks the switches, finds the clip, applies the throttle and only then touches a voice.
 * OnCreate must load the clip tables before PrepareSpares, which sizes its stock of ready entries
 * from them; first plays move those entries into _effects. OnLateUpdate then keeps positional
 * voices on the objects they follow.
 */
#include "services/SoundManager.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "services/SoundResourcesManager.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(SoundManager, -10);

namespace {
VTDataManager* Data() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->dataManager.Get() : nullptr;
}
const VTConfig* Config() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->vtConfig : nullptr;
}
// Game events play their cues through the hub's sound manager.
void PlayThroughHub(const SoundCue& cue, const std::string& extraKey) {
  VTManager* hub = VTManager::instance.Get();
  if (SoundManager* sound = hub ? hub->soundManager.Get() : nullptr) sound->PlayCue(cue, extraKey);
}
// The comma expression calls SetPlayer during static initialisation and stores true; the constant
// exists to give that call a place to run.
const bool g_cuePlayer = (SoundCue::SetPlayer(&PlayThroughHub), true);
}  // namespace

SoundManager::SoundManager() {
  // Its own fixed seed: pitch variations repeat, and game draws stay untouched.
  _random.Seed(0x50554E44);
}
SoundManager::~SoundManager() = default;

void SoundManager::Describe(Fields& f) {
  f("listener", listener);
}

void SoundManager::OnCreate() {
  BaseManager::OnCreate();
  GameObject* child =
      gameObject().scene().CreateGameObject("SoundResourcesManager", &gameObject().transform());
  _rc = child->AddComponent<SoundResourcesManager>();
  // Has to follow the line that sets _rc, because the number of spares comes from its effect
  // table.
  PrepareSpares();
  // The provider can be called after this manager is gone, so it captures a Ref it can test and
  // not a bare this.
  Ref<SoundManager> self(this);
  RunSummary::AddProvider([self] {
    if (self) RunSummary::SetJson("sounds", self->_playCounts);
  });
}

bool SoundManager::CanEffect() const {
  const VTConfig* config = Config();
  VTDataManager* data = Data();
  // Every link must be present and on; a missing hub, configuration or data manager means no
  // effects.
  return config && config->SoundEffect && data && data->GetSoundEffect();
}

bool SoundManager::CanMusic() const {
  const VTConfig* config = Config();
  VTDataManager* data = Data();
  return config && config->SoundMusic && data && data->GetSoundMusic();
}

void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key,
                              float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch,
                              const std::string& key, float delta) {
  PlayEffect(song, volume, pitch, false, key, delta);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                              const std::string& key, float delta) {
  // With a null parent the sound is not positional, and the distance of 10 is not used.
  PlayEffect(song, volume, pitch, nullptr, 10, loop, key, delta);
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch,
                              GameObject* spacialParent, float spacialMaxDistance, bool loop,
                              const std::string& key, float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.pitch = pitch;
  setup.spacialParent = spacialParent;
  setup.spacialMaxDistance = spacialMaxDistance;
  setup.loop = loop;
  setup.key = key;
  setup.delta = delta;
  _PlayEffect(song, setup);
}

void SoundManager::PlayCue(const SoundCue& cue, const std::string& extraKey) {
  (void)g_cuePlayer;
  float pitch = cue.pitch;
  if (cue.pitchJitter > 0) {
    // The number is drawn before _PlayEffect decides anything, so a cue that is then throttled or
    // switched off still advances the generator.
    float unit = static_cast<float>(_random.Next()) / 4294967295.0f;
    pitch *= 1.0f + cue.pitchJitter * (2.0f * unit - 1.0f);
  }
  SoundEffectSetup setup;
  setup.volume = cue.volume;
  setup.pitch = pitch;
  setup.delta = cue.delta;
  setup.key = extraKey.empty() ? cue.key : cue.key + extraKey;
  _PlayEffect(cue.clip, setup);
}

void SoundManager::PlayEffect(const std::string& song, const SoundEffectSetup& setup) {
  _PlayEffect(song, setup);
}

void SoundManager::_PlayEffect(const std::string& song, const SoundEffectSetup& setup) {
  // 1. Switched off: nothing, not even an entry.
  if (!CanEffect()) return;
  // 2. Unknown clip.
  std::shared_ptr<const AudioClip> clip = FindEffect(song);
  if (!clip) {
    Log::Error(EFFECT_NOT_FOUND + song);
    return;
  }
  // 3. Throttled per name + key, in game time.
  _entryKey.assign(song).append(setup.key);
  const float now = Time::time();
  auto found = _effects.find(_entryKey);
  // A play at 10.00 with delta 0.03 sets the entry's time to 10.03: a request at 10.02 is dropped,
  // one at 10.03 plays. A dropped request does not extend the wait.
  if (found != _effects.end() && now < found->second.time) return;
  // 4, 5. The entry's source, its throttle and levels.
  SoundElement& entry = found != _effects.end() ? found->second : TakeEntry(_entryKey);
  // The voice can be missing for three reasons: the entry was made without a spare, TakeEntry
  // dropped a voice from another device, or OnLateUpdate dropped one whose object was destroyed.
  if (!entry.audioSource) entry.audioSource = std::make_unique<AudioVoice>();
  AudioVoice& source = *entry.audioSource;
  entry.time = now + setup.delta;
  source.SetVolume(setup.volume);
  source.SetPitch(setup.pitch);
  // 6. A positional source follows its object from now on.
  if (setup.spacialParent) {
    entry.parent = setup.spacialParent;
    entry.positional = true;
    source.SetDistances(AudioVoice::DEFAULT_REFERENCE_DISTANCE, setup.spacialMaxDistance);
    source.SetSpatial(true);
    source.SetPosition(setup.spacialParent->transform().position());
  }
  // Counted by clip name without the key, and only after the checks above have let the request
  // through.
  CountPlay(song);
  // 7. Loop on the source, or a one-shot over whatever it plays.
  if (setup.loop) {
    // The loop flag set here is also what PauseEffect and UnPauseEffect test before they act.
    source.SetClip(clip);
    source.SetLoop(true);
    source.Play();
  } else {
    source.PlayOneShot(clip, 1.0f);
  }
}

void SoundManager::PrepareSpares() {
  const size_t clips = _rc ? _rc->effects.size() : 0;
  // Ten effect clips give 30 spares.
  const size_t spares = clips * SPARE_ENTRIES_PER_CLIP;
  _effects.reserve(spares);  // the first plays add entries without a rehash
  _spareEntries.reserve(spares);
  // A throwaway map is used because only a map can make its nodes. The numbers serve as distinct
  // temporary keys, since equal ones would collapse into one entry, and extract then hands each
  // node over without copying it.
  Effects made;
  for (size_t i = 0; i < spares; ++i) {
    std::string key;
    // Reserved before the short number is assigned, so the key keeps its room when TakeEntry
    // writes the real name into it.
    key.reserve(SPARE_KEY_CHARS);
    key.assign(std::to_string(i));
    made.try_emplace(std::move(key)).first->second.audioSource = std::make_unique<AudioVoice>();
  }
  while (!made.empty()) _spareEntries.push_back(made.extract(made.begin()));
  if (_rc)
    for (const auto& [name, clip] : _rc->effects) _unplayed.emplace(name, 0);
}

SoundManager::SoundElement& SoundManager::TakeEntry(const std::string& entryKey) {
  // Once the spares run out, a new entry is allocated in the map; it has no voice yet, and
  // _PlayEffect makes one.
  if (_spareEntries.empty()) return _effects[entryKey];
  Effects::node_type node = std::move(_spareEntries.back());
  _spareEntries.pop_back();
  // An extracted node's key may be changed, which is not possible inside the map. The caller has
  // already found that entryKey is absent, so the insert below takes this node.
  node.key().assign(entryKey);
  // A voice made for another device (the audio reopened since) is made again on this one.
  std::unique_ptr<AudioVoice>& voice = node.mapped().audioSource;
  if (voice && voice->Device() != AudioDevice::Current()) voice.reset();
  return _effects.insert(std::move(node)).position->second;
}

void SoundManager::CountPlay(const std::string& song) {
  auto counted = _playCounts.find(song);
  if (counted == _playCounts.end()) {
    // Moves the ready-made zero node across instead of allocating one. A name that is not in
    // _unplayed gets a fresh zero, and either way the count is raised to 1 below.
    auto zero = _unplayed.extract(song);
    counted =
        zero ? _playCounts.insert(std::move(zero)).position : _playCounts.emplace(song, 0).first;
  }
  ++counted->second;
}

std::shared_ptr<const AudioClip> SoundManager::FindEffect(const std::string& song) const {
  // Null stands both for missing tables and for an unknown name, and _PlayEffect reports the two
  // alike.
  if (!_rc) return nullptr;
  auto it = _rc->effects.find(song);
  return it != _rc->effects.end() ? it->second : nullptr;
}

std::shared_ptr<const AudioClip> SoundManager::FindMusic(const std::string& song) const {
  if (!_rc) return nullptr;
  auto it = _rc->musics.find(song);
  return it != _rc->musics.end() ? it->second : nullptr;
}

void SoundManager::OnLateUpdate() {
  if (AudioDevice* device = AudioDevice::Current(); device && listener)
    device->SetListener(listener->position());
  for (auto& [name, entry] : _effects) {
    // Entries that never had a parent are skipped, as are those whose voice is gone.
    if (!entry.positional || !entry.audioSource) continue;
    if (entry.parent) {
      entry.audioSource->SetPosition(entry.parent->transform().position());
    } else {
      // The source went with the object it followed; the next play makes a new one.
      entry.audioSource.reset();
      entry.positional = false;
    }
  }
}

void SoundManager::PauseEffect(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) return;
  // An entry that does not exist was passed over silently above; one that exists without a looping
  // voice is reported as an error.
  AudioVoice* source = it->second.audioSource.get();
  if (!source || !source->Loop()) {
    Log::Error(NOT_LOOPING + song);
    return;
  }
  source->Pause();
}

void SoundManager::UnPauseEffect(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) return;
  AudioVoice* source = it->second.audioSource.get();
  if (!source || !source->Loop()) {
    Log::Error(NOT_LOOPING + song);
    return;
  }
  source->UnPause();
}

void SoundManager::StopEffect(const std::string& song) {
  AudioVoice* source = GetEffectAudioSource(song);
  if (source) source->Stop();
}

AudioVoice* SoundManager::GetEffectAudioSource(const std::string& song) {
  auto it = _effects.find(song);
  if (it == _effects.end()) {
    Log::Error(EFFECT_NOT_FOUND + song);
    return nullptr;
  }
  // May be null for an existing entry whose voice was dropped, and no error is logged then, so
  // callers must test it as StopEffect does.
  return it->second.audioSource.get();
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
  // Remembered before the permission check, so that CheckStartStopMusic can start this track if
  // music is switched on later.
  _wantedMusic = song;
  _wantedVolume = volume;
  if (!CanMusic()) return;
  if (!_audioSourceMusics) {
    _audioSourceMusics = std::make_unique<AudioVoice>();
    _audioSourceMusics->SetLoop(true);
  }
  std::shared_ptr<const AudioClip> clip = FindMusic(song);
  if (!clip) {
    Log::Error(MUSIC_NOT_FOUND + song);
    return;
  }
  _audioSourceMusics->SetClip(clip);
  _audioSourceMusics->SetVolume(volume);
  _audioSourceMusics->Play();
  // Set only once a clip has been found and started, so an unknown name leaves the previous one in
  // place.
  _musicName = song;
}

void SoundManager::PauseMusic() {
  if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
  if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
  // Only the clip is taken off; the voice stays and the next PlayMusic uses it again.
  if (_audioSourceMusics) _audioSourceMusics->SetClip(nullptr);
  _musicName.clear();
}

void SoundManager::CheckStartStopMusic() {
  // Music asked for while it was off has no source yet: switching it on starts it.
  if (!_audioSourceMusics) {
    if (!_wantedMusic.empty() && CanMusic()) PlayMusic(_wantedMusic, _wantedVolume);
    return;
  }
  VTDataManager* data = Data();
  // A missing data manager counts as switched off, so the music is paused.
  if (data && data->GetSoundMusic())
    _audioSourceMusics->UnPause();
  else
    _audioSourceMusics->Pause();
}

bool SoundManager::isMusicPlaying() const {
  return _audioSourceMusics && _audioSourceMusics->IsPlaying();
}
