/*
 * Checks authored sound cues as they load and passes them to whichever player is installed when
 * they play. One process-wide function pointer holds that player; with none installed, or with no
 * clip named, playing does nothing.
 */
#include "foundation/SoundCue.h"

#include <algorithm>
#include <array>

#include <filesystem>

#include "runtime/core/Assets.h"

namespace {
constexpr const char* EFFECTS_FOLDER = "Sounds/Effects";
SoundCue::Player& ThePlayer() {
  static SoundCue::Player player = nullptr;
  return player;
}
}  // namespace

SoundCue::Player SoundCue::SetPlayer(Player player) {
  Player previous = ThePlayer();
  ThePlayer() = player;
  return previous;
}

void SoundCue::Describe(Fields& f) {
  f("clip", clip);
  f.Range("volume", volume, 0, 1);
  f.Range("pitch", pitch, 0.25, 3);
  f.Range("pitchJitter", pitchJitter, 0, 0.5);
  f.Range("delta", delta, 0, 60);
  f("key", key);
}

void SoundCue::Play(const std::string& extraKey) const {
  if (!clip.empty() && ThePlayer()) ThePlayer()(*this, extraKey);
}

void FieldTraits<SoundCue>::Load(const Json& j, SoundCue& v, LoadContext& ctx) {
  LoadFields(v, j, ctx);
  // Without an asset root there is nowhere to look, so the name goes unchecked.
  if (v.clip.empty() || Assets::Root().empty()) return;
  static constexpr std::array<const char*, 3> EXTENSIONS = {".wav", ".ogg", ".flac"};
  const std::string path = std::string(EFFECTS_FOLDER) + "/" + v.clip;
  bool found = std::any_of(EXTENSIONS.begin(), EXTENSIONS.end(), [&](const char* extension) {
    std::error_code error;
    return std::filesystem::is_regular_file(Assets::FileOf(path, extension), error);
  });
  // A slash fails the load even where the file exists: "a/b" is refused, so clips sit directly in
  // the folder.
  if (!found || v.clip.find('/') != std::string::npos) {
    LoadContext::Scope s(ctx, "clip");
    ctx.Fail("the name of a clip in " + std::string(EFFECTS_FOLDER) + " (no such file: " + path +
             ".wav)");
  }
}
