/*
 * Fills two name-to-clip maps while the component is being created, listing each folder through
 * one AudioClips object and fetching every listed name from it.
 */
#include "services/SoundResourcesManager.h"

#include "runtime/audio/AudioClips.h"
#include "runtime/core/Assets.h"

REGISTER_COMPONENT(SoundResourcesManager, -10);

SoundResourcesManager::SoundResourcesManager() = default;
// Defaulted here, where AudioClips is complete: destroying the unique_ptr needs the full type,
// which the header only forward-declares.
SoundResourcesManager::~SoundResourcesManager() = default;

void SoundResourcesManager::OnCreate() {
  AResourcesManager::OnCreate();
  // Must come before both LoadClips calls, which dereference it.
  _clips = std::make_unique<AudioClips>(Assets::Root());
  effects = LoadClips(EFFECTS_FOLDER);
  musics = LoadClips(MUSICS_FOLDER);
}

std::map<std::string, std::shared_ptr<const AudioClip>> SoundResourcesManager::LoadClips(
    const std::string& folder) {
  std::map<std::string, std::shared_ptr<const AudioClip>> out;
  // Every file listed is one the game ships: one that does not decode is a broken asset.
  for (const std::string& name : _clips->Names(folder))
    out[name] = _clips->GetExisting(folder + "/" + name);
  DebugLog("[" + folder + "] : " + std::to_string(out.size()) + " AudioClip load !");
  return out;
}
