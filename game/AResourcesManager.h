// AResourcesManager: loading of authored assets that are not placed in the scene — one asset by
// path, a numbered series, a whole folder as a name-keyed table, a JSON text asset.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Assets.h"
#include "runtime/core/JsonReader.h"
#include "runtime/core/Log.h"
#include "runtime/core/Template.h"

/// How one asset type loads by path; specialised for templates, data assets and text.
template <class T, class Enable = void>
struct ResourceLoader;

template <>
struct ResourceLoader<Template> {
  static const Template* Load(const std::string& path) {
    return Assets::IsDataAssetFile(path) ? nullptr : Assets::TryLoadTemplate(path);
  }
  static const char* TypeName() { return "Template"; }
  static std::string NameOf(const Template* t) { return t->root().name; }
};

template <class T>
struct ResourceLoader<T, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
  static const T* Load(const std::string& path) {
    return Assets::IsDataAssetFile(path) ? Assets::TryLoad<T>(path) : nullptr;
  }
  static const char* TypeName() { return T::TypeName(); }
  static std::string NameOf(const T* a) { return a->name; }
};

template <>
struct ResourceLoader<TextAsset> {
  static const TextAsset* Load(const std::string& path) {
    return Assets::TryLoadText(path + ".json");
  }
  static const char* TypeName() { return "TextAsset"; }
  static std::string NameOf(const TextAsset* t) { return t->name; }
};

class AResourcesManager : public VTBehaviour {
 public:
  /// Whether the kit configuration turns resource-loading logs (category 1) on.
  static inline bool activeLogs = false;

  void OnUpdate() override;

  /// The asset of type T at `path`, or nullptr.
  template <class T>
  const T* Load(const std::string& path) const {
    return ResourceLoader<T>::Load(path);
  }
  /// Loads path + 0, 1, ... from `startIndex` and stops at the first index that yields nothing.
  template <class T>
  std::vector<const T*> LoadIterator(const std::string& path, int startIndex) const;
  /// Every T under `path`, keyed by name (a later one of the same name replaces an earlier one).
  template <class T>
  std::map<std::string, const T*> LoadDictionary(const std::string& path) const;
  /// The JSON text asset at `file` parsed into T; logs and returns T{} when there is none.
  /// Throws AssetError when the file is malformed or does not fit T.
  template <class T>
  T LoadJson(const std::string& file) const;
  /// Asks for unused assets to be released in the next frame (several asks cost one release).
  void UnloadUnusedAssets() { _needUnload = true; }
  /// Writes "[Kestrix - Ressource Loader] " + message when resource-loading logs are on.
  static void DebugLog(const std::string& message);
  template <class T>
  void DebugCheckNbResources(const std::string&, int) const {}

 protected:
  bool _needUnload = false;
};

template <class T>
std::vector<const T*> AResourcesManager::LoadIterator(const std::string& path,
                                                      int startIndex) const {
  std::vector<const T*> out;
  for (int i = startIndex;; ++i) {
    const T* item = Load<T>(path + std::to_string(i));
    if (!item) break;
    out.push_back(item);
  }
  DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + ResourceLoader<T>::TypeName() +
           " load !");
  return out;
}

template <class T>
std::map<std::string, const T*> AResourcesManager::LoadDictionary(const std::string& path) const {
  std::map<std::string, const T*> out;
  for (const std::string& asset : Assets::List(path))
    if (const T* item = Load<T>(asset)) out[ResourceLoader<T>::NameOf(item)] = item;
  DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + ResourceLoader<T>::TypeName() +
           " load !");
  return out;
}

template <class T>
T AResourcesManager::LoadJson(const std::string& file) const {
  const TextAsset* text = Assets::TryLoadText(file + ".json");
  if (!text) {
    DebugLog("[JSON]: " + file + " not found !");
    return T{};
  }
  const std::string name = Assets::FileOf(file).string();
  nlohmann::json j = JsonReader::Parse(text->text, name);
  try {
    return j.get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(name + ": at /: expected a value of its type (" + e.what() + ")");
  }
}
