// Assets: everything authored, loaded by path from the assets folder and cached for the life of
// the program. Paths have no extension: "Ships/Scout" is assets/Ships/Scout.json.
//
// A file that exists but is malformed or mistyped throws AssetError naming the file, the JSON
// path and what was expected (the program stops with exit code 2). A file that does not exist
// is not an error here: the Try forms return null and the caller decides.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class Template;

/// A text file under assets/ (JSON documents read as text included).
struct TextAsset {
  std::string name;
  std::string path;
  std::string text;
};

class Assets {
 public:
  /// Sets the assets folder (clears nothing: call Clear() to drop cached assets).
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();
  /// The folder to use when none is given: $STARWAKE_ASSETS, else assets/ beside the executable
  /// (or one level up), else the source tree the program was built from.
  static std::filesystem::path FindDefaultRoot(const std::filesystem::path& executable);

  /// File of an asset path with `extension` (".json" by default).
  static std::filesystem::path FileOf(std::string_view path, std::string_view extension = ".json");
  static bool Exists(std::string_view path, std::string_view extension = ".json");
  /// Parses assets/<path>.json; throws AssetError when unreadable or malformed.
  static Json ReadJson(std::string_view path);

  /// The data asset at `path`, loading it on first use; null when there is no such file.
  static const DataAsset* TryLoadData(std::string_view path);
  /// Reads a data asset from `j` as the file `file` of asset path `path` would load, without
  /// caching it (tools and fuzzing). Throws AssetError.
  static std::unique_ptr<DataAsset> DataFromJson(const Json& j, std::string_view path,
                                                 const std::string& file);
  template <class T>
  static const T* TryLoad(std::string_view path) {
    return dynamic_cast<const T*>(TryLoadData(path));
  }
  /// The template at `path`; null when there is no such file. A template that comes back to
  /// itself while it loads (through a child node or a field) throws AssetError.
  static const Template* TryLoadTemplate(std::string_view path);
  /// Number of templates loaded and cached so far.
  static size_t TemplateCount();
  /// The chain "A -> B -> A" when loading the template at `path` now would close a cycle (it is
  /// already being loaded further up), else an empty string.
  static std::string TemplateCycle(std::string_view path);
  /// The text file at `path` (with its extension, e.g. "Config/Game.json"); null when missing.
  static const TextAsset* TryLoadText(std::string_view pathWithExtension);

  /// Asset paths (no extension) of the .json files in `folder` and below, sorted.
  static std::vector<std::string> List(std::string_view folder);
  /// Whether the JSON file at `path` declares a data asset (a "type" key at the top).
  static bool IsDataAssetFile(std::string_view path);

  /// Drops every cached asset and template (tests).
  static void Clear();
};
