#include "services/SoundResourcesManager.h"

#include "runtime/audio/AudioClips.h"
#include "runtime/core/Assets.h"

REGISTER_COMPONENT(SoundResourcesManager, -10);

SoundResourcesManager::SoundResourcesManager() = default;
SoundResourcesManager::~SoundResourcesManager() = default;

void SoundResourcesManager::OnCreate() {
  AResourcesManager::OnCreate();
  _clips = std::make_unique<AudioClips>(Assets::Root());
  effects = LoadClips(EFFECTS_FOLDER);
  musics = LoadClips(MUSICS_FOLDER);
}

std::map<std::string, std::shared_ptr<const AudioClip>> SoundResourcesManager::LoadClips(
    const std::string& folder) {
  std::map<std::string, std::shared_ptr<const AudioClip>> out;
  for (const std::string& name : _clips->Names(folder))
    if (auto clip = _clips->Get(folder + "/" + name)) out[name] = clip;
  DebugLog("[" + folder + "] : " + std::to_string(out.size()) + " AudioClip load !");
  return out;
}
