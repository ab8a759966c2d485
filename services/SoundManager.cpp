#include "services/SoundManager.h"

#include "runtime/audio/AudioClips.h"
#include "runtime/audio/AudioVoice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(SoundManager, -10);

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

bool SoundManager::CanMusic() const {
  VTManager* hub = vtManager();
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  return config && config->SoundMusic && data && data->GetSoundMusic();
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
  if (!CanMusic()) return;
  if (!_audioSourceMusics) {
    _audioSourceMusics = std::make_unique<AudioVoice>();
    _audioSourceMusics->SetLoop(true);
  }
  if (!_clips) _clips = std::make_unique<AudioClips>(Assets::Root());
  std::shared_ptr<const AudioClip> clip = _clips->Get(std::string(MUSICS_FOLDER) + "/" + song);
  if (!clip) {
    Log::Error("[SOUNDMANAGER] MUSIC NOT FOUND " + song);
    return;
  }
  _audioSourceMusics->SetClip(clip);
  _audioSourceMusics->SetVolume(volume);
  _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
  if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
  if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
  if (_audioSourceMusics) _audioSourceMusics->SetClip(nullptr);
}

void SoundManager::CheckStartStopMusic() {
  if (!_audioSourceMusics) return;
  VTManager* hub = vtManager();
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  if (data && data->GetSoundMusic())
    _audioSourceMusics->UnPause();
  else
    _audioSourceMusics->Pause();
}

bool SoundManager::isMusicPlaying() const {
  return _audioSourceMusics && _audioSourceMusics->IsPlaying();
}
