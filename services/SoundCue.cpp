/*
 * Loads a sound cue from data and plays it through the hub's SoundManager. Load rejects a bad clip
 * name while the data is read, and Play does nothing without a clip, a hub or a sound manager.
 */
#include "services/SoundCue.h"

#include <algorithm>
#include <array>

#include "runtime/core/Assets.h"
#include "services/SoundManager.h"

#include "services/VTManager.h"

void SoundCue::Describe(Fields& f) {
  f("clip", clip);
  f.Range("volume", volume, 0, 1);
  f.Range("pitch", pitch, 0.25, 3);
  f.Range("pitchJitter", pitchJitter, 0, 0.5);
  f.Range("delta", delta, 0, 60);
  f("key", key);
}

void SoundCue::Play(const std::string& extraKey) const {
  if (clip.empty()) return;
  VTManager* hub = BaseManager::vtManager();
  SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
  if (!sound) return;
  float p = pitch;
  if (pitchJitter > 0) {
    float unit = static_cast<float>(sound->soundRandom().Next()) / 4294967295.0f;
    // Maps unit from 0..1 to -1..1 and scales it by the jitter: pitch 1, jitter 0.1 and unit 0.75
    // give 1 + 0.1 * 0.5 = 1.05.
    p *= 1.0f + pitchJitter * (2.0f * unit - 1.0f);
  }
  if (extraKey.empty()) {
    sound->PlayEffect(clip, volume, p, key, delta);
    return;
  }
  sound->PlayEffect(clip, volume, p, key + extraKey, delta);
}

void FieldTraits<SoundCue>::Load(const Json& j, SoundCue& v, LoadContext& ctx) {
  LoadFields(v, j, ctx);
  if (v.clip.empty() || Assets::Root().empty()) return;
  static constexpr std::array<const char*, 3> EXTENSIONS = {".wav", ".ogg", ".flac"};
  const std::string path = std::string(SoundResourcesManager::EFFECTS_FOLDER) + "/" + v.clip;
  bool found = std::any_of(EXTENSIONS.begin(), EXTENSIONS.end(), [&](const char* extension) {
    std::error_code error;
    return std::filesystem::is_regular_file(Assets::FileOf(path, extension), error);
  });
  // A name containing a slash is refused even when the file exists. The check is skipped when no
  // assets root is set.
  if (!found || v.clip.find('/') != std::string::npos) {
    LoadContext::Scope s(ctx, "clip");
    ctx.Fail("the name of a clip in " + std::string(SoundResourcesManager::EFFECTS_FOLDER) +
             " (no such file: " + path + ".wav)");
  }
}
