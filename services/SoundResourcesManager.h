// SoundResourcesManager: the sound manager's clip tables — every clip of "Sounds/Effects" and
// of "Sounds/Musics" by name (the file name without its extension), decoded once when it is
// created. A sound file there that does not decode stops loading (AssetError naming the file),
// as a broken image or font does.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/AResourcesManager.h"

class AudioClip;
class AudioClips;

class SoundResourcesManager : public AResourcesManager {
  COMPONENT(SoundResourcesManager)

 public:
  static constexpr const char* EFFECTS_FOLDER = "Sounds/Effects";
  static constexpr const char* MUSICS_FOLDER = "Sounds/Musics";

  /// Effect and music clips by name.
  std::map<std::string, std::shared_ptr<const AudioClip>> effects;
  std::map<std::string, std::shared_ptr<const AudioClip>> musics;

  SoundResourcesManager();
  ~SoundResourcesManager() override;
  /// Creation step: loads both tables.
  void OnCreate() override;

 private:
  std::map<std::string, std::shared_ptr<const AudioClip>> LoadClips(const std::string& folder);

  std::unique_ptr<AudioClips> _clips;
};
