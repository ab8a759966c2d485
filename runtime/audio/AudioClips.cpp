/*
 * Maps asset names to decoded clips through one cache keyed by the name exactly as asked for. Both
 * lookups end in FileOf, which refuses names that leave the root and tries the known extensions.
 * Get stores whatever came back, null included, while GetExisting stores only successes and throws
 * otherwise. "Shot" and "Shot.wav" are separate keys, so asking by both names decodes the file
 * twice.
 */
#include "runtime/audio/AudioClips.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "runtime/core/Fields.h"
#include "runtime/core/Log.h"

namespace {

constexpr std::array<std::string_view, 3> EXTENSIONS = {".wav", ".ogg", ".flac"};

bool IsSoundExtension(const std::filesystem::path& extension) {
  return std::find(EXTENSIONS.begin(), EXTENSIONS.end(), extension.string()) != EXTENSIONS.end();
}

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Asset names come from data; one that leaves the assets folder is a mistake, not a feature.
bool StaysInside(const std::filesystem::path& relative) {
  // The root name test catches Windows paths such as "C:Sounds", which are not absolute yet would
  // replace the root when joined to it.
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  return std::none_of(relative.begin(), relative.end(),
                      [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

AudioClips::AudioClips(std::filesystem::path assetsRoot) : _root(std::move(assetsRoot)) {}

std::shared_ptr<const AudioClip> AudioClips::Get(std::string_view path) {
  std::string key(path);
  if (auto found = _clips.find(key); found != _clips.end()) return found->second;
  std::shared_ptr<const AudioClip> clip = LoadFromRoot(key);
  _clips.emplace(std::move(key), clip);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClips::GetExisting(std::string_view path) {
  std::string key(path);
  // A null remembered by Get is not a hit here: the file is tried again, and a success replaces
  // the null.
  if (auto found = _clips.find(key); found != _clips.end() && found->second) return found->second;
  const std::filesystem::path file = FileOf(key);
  std::string why = "no such sound file";
  std::shared_ptr<const AudioClip> clip = file.empty() ? nullptr : AudioClip::Decode(file, &why);
  if (!clip)
    throw AssetError((file.empty() ? _root / key : file).string() + ": not a readable sound (" +
                     why + ")");
  _clips[key] = clip;
  return clip;
}

std::filesystem::path AudioClips::FileOf(const std::string& path) const {
  const std::filesystem::path relative(path);
  if (!StaysInside(relative)) return {};
  const std::filesystem::path base = _root / relative;
  // An unknown extension is treated as part of the name: "Shot.v2" falls through to the loop,
  // which appends and tries "Shot.v2.wav" first.
  if (IsSoundExtension(relative.extension()) && IsFile(base)) return base;
  for (std::string_view extension : EXTENSIONS) {
    std::filesystem::path candidate = base;
    candidate += extension;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

std::shared_ptr<const AudioClip> AudioClips::LoadFromRoot(const std::string& path) const {
  if (!StaysInside(std::filesystem::path(path))) {
    Log::Warning("audio: sound name \"" + path + "\" must be a path inside " + _root.string());
    return nullptr;
  }
  const std::filesystem::path file = FileOf(path);
  if (!file.empty()) return AudioClip::Load(file);
  Log::Warning("audio: no sound file " + (_root / path).string() + " (.wav, .ogg or .flac)");
  return nullptr;
}

std::vector<std::string> AudioClips::Names(std::string_view folder) const {
  std::vector<std::string> names;
  const std::filesystem::path dir = _root / std::filesystem::path(folder);
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  if (error || !StaysInside(std::filesystem::path(folder))) {
    Log::Warning("audio: no sound folder " + dir.string());
    return names;
  }
  for (const std::filesystem::directory_entry& entry : it) {
    if (entry.is_regular_file(error) && IsSoundExtension(entry.path().extension()))
      names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  // "Shot.wav" and "Shot.ogg" both give "Shot"; the sort has put such twins side by side, which
  // unique needs.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

int AudioClips::Count() const {
  return static_cast<int>(std::count_if(_clips.begin(), _clips.end(),
                                        [](const auto& entry) { return entry.second != nullptr; }));
}
