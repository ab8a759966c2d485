// AudioClips: loads clips by asset-relative name ("Sounds/Effects/Shot") from one assets folder
// and keeps them, so each file is decoded once. Failures are remembered too, so a missing sound
// is reported once, not on every request.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/audio/AudioClip.h"

class AudioClips {
 public:
  /// Uses `assetsRoot` (the folder holding "Sounds/") for every lookup; nothing is read yet.
  explicit AudioClips(std::filesystem::path assetsRoot);

  /// The folder names are resolved against.
  const std::filesystem::path& Root() const { return _root; }
  /// The clip at `path` (extension optional: .wav, .ogg, .flac are tried in that order), decoded
  /// on first request; null with one warning naming the file when it is missing or unreadable.
  std::shared_ptr<const AudioClip> Get(std::string_view path);
  /// The clip at `path`, which must exist and decode: a file that is missing or does not decode
  /// throws AssetError "<file>: not a readable sound (why)" (a shipped sound that is broken).
  std::shared_ptr<const AudioClip> GetExisting(std::string_view path);
  /// Names (no extension) of the sound files directly in `folder`, sorted; warns when the folder
  /// is missing.
  std::vector<std::string> Names(std::string_view folder) const;
  /// Number of clips decoded and kept (failures not counted).
  int Count() const;
  /// Forgets every kept clip and failure; clips still held elsewhere stay valid.
  void Clear() { _clips.clear(); }

 private:
  std::shared_ptr<const AudioClip> LoadFromRoot(const std::string& path) const;
  // The file a sound name stands for (its extension tried when not given); empty when none.
  std::filesystem::path FileOf(const std::string& path) const;

  std::filesystem::path _root;
  // Null values are names that failed, kept so the warning is not repeated.
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> _clips;
};
