/*
 * Turns asset paths into parsed objects: a path becomes a file under the root, its text is read,
 * and the object built from it goes into one process-wide cache that owns it while callers hold
 * raw pointers. Data assets enter the cache before their fields load and templates only once
 * complete, so data may refer in circles while a template that reaches itself is refused. A data
 * asset's class is picked by its "type" key, so its factory must be registered before the load.
 */
#include "runtime/core/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/core/JsonReader.h"
#include "runtime/core/Template.h"

namespace fs = std::filesystem;

namespace {

// The maps own their assets through unique_ptr, so pointers handed out stay put as the maps grow.
// std::less<> lets them be searched with a string_view without building a string.
struct Cache {
  fs::path root = STARWAKE_SOURCE_ASSETS;
  // Templates being loaded, outermost first: asset path and normalised file.
  std::vector<std::pair<std::string, fs::path>> loadingTemplates;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> data;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
  std::map<std::string, std::unique_ptr<TextAsset>, std::less<>> texts;
};
Cache& TheCache() {
  static Cache cache;
  return cache;
}

// "Ships/Scout" gives "Scout"; a path without a slash comes back whole.
std::string StemOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Leaves `out` untouched when the file cannot be opened. Binary mode keeps line endings as they
// are on disk.
bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// A function-local static, so an Add that runs during static initialisation in another source file
// finds the table built.
std::unordered_map<std::string, DataAssetRegistry::Factory>& AssetTypes() {
  static std::unordered_map<std::string, DataAssetRegistry::Factory> types;
  return types;
}

}  // namespace

// A second Add under the same name replaces the first factory.
void DataAssetRegistry::Add(const char* name, Factory factory) {
  AssetTypes()[name] = factory;
}

DataAssetRegistry::Factory DataAssetRegistry::Find(std::string_view name) {
  auto it = AssetTypes().find(std::string(name));
  return it == AssetTypes().end() ? nullptr : it->second;
}

void Assets::SetRoot(const fs::path& root) {
  TheCache().root = root;
}
const fs::path& Assets::Root() {
  return TheCache().root;
}

fs::path Assets::FindDefaultRoot(const fs::path& executable) {
  // An empty variable counts as unset. A set one is returned without checking that the folder
  // exists.
  if (const char* env = std::getenv("STARWAKE_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path dir = fs::absolute(executable, ec).parent_path();
  // For /opt/game/bin/run this tries /opt/game/bin/assets, then /opt/game/assets.
  for (fs::path d : {dir / "assets", dir.parent_path() / "assets"})
    if (fs::is_directory(d, ec)) return d;
  return STARWAKE_SOURCE_ASSETS;
}

fs::path Assets::FileOf(std::string_view path, std::string_view extension) {
  // The extension is appended rather than substituted, so a dot in the name survives:
  // "Ships/Scout.v2" becomes Ships/Scout.v2.json.
  return Root() / (std::string(path) + std::string(extension));
}

bool Assets::Exists(std::string_view path, std::string_view extension) {
  // With an error code, a file whose status cannot be read counts as absent instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(FileOf(path, extension), ec);
}

Json Assets::ReadJson(std::string_view path) {
  fs::path file = FileOf(path);
  std::string text;
  if (!ReadFile(file, text)) throw AssetError(file.string() + ": cannot be read");
  return JsonReader::Parse(text, file.string());
}

// A missing file gives false, but malformed JSON still throws from ReadJson.
bool Assets::IsDataAssetFile(std::string_view path) {
  if (!Exists(path)) return false;
  Json j = ReadJson(path);
  return j.is_object() && j.contains("type") && j["type"].is_string();
}

namespace {

// A new, empty data asset of the class the JSON's "type" names.
std::unique_ptr<DataAsset> NewDataAsset(const Json& j, std::string_view path, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("an object with a \"type\" naming a data asset class", j);
  auto type = j.find("type");
  // The steps after each check rely on Fail not returning: `type` is dereferenced and `make`
  // called without another test.
  if (type == j.end() || !type->is_string()) ctx.Fail("a \"type\" naming a data asset class");
  DataAssetRegistry::Factory make = DataAssetRegistry::Find(type->get<std::string>());
  if (!make) {
    LoadContext::Scope s(ctx, "type");
    ctx.Fail("a registered data asset class", *type);
  }
  std::unique_ptr<DataAsset> asset(make());
  // Set before the fields load, so OnLoaded can already read both.
  asset->name = StemOf(path);
  asset->path = std::string(path);
  return asset;
}

// The order matters: OnLoaded runs last so that it sees filled fields and resolved references.
// "type" is named apart because NewDataAsset has already used it.
void FillDataAsset(DataAsset& asset, const Json& j, LoadContext& ctx) {
  LoadFields(asset, j, ctx, {"type"});
  ctx.ResolveReferences();
  asset.OnLoaded();
}

}  // namespace

const DataAsset* Assets::TryLoadData(std::string_view path) {
  Cache& cache = TheCache();
  // The hit may be an asset still loading further up. If A names B and B names A, loading B finds
  // A here and takes its pointer before A's fields are complete.
  if (auto it = cache.data.find(path); it != cache.data.end()) return it->second.get();
  if (!Exists(path)) return nullptr;
  Json j = ReadJson(path);
  LoadContext ctx(FileOf(path).string());
  std::unique_ptr<DataAsset> asset = NewDataAsset(j, path, ctx);
  DataAsset* raw = asset.get();
  // Cached before its fields load, so assets that refer to each other resolve.
  auto it = cache.data.emplace(std::string(path), std::move(asset)).first;
  try {
    FillDataAsset(*raw, j, ctx);
  } catch (...) {
    // Without this, the next request would return the half-filled asset as if it had loaded.
    // Nested loads insert into the same map, which leaves `it` valid.
    cache.data.erase(it);
    throw;
  }
  return raw;
}

std::unique_ptr<DataAsset> Assets::DataFromJson(const Json& j, std::string_view path,
                                                const std::string& file) {
  LoadContext ctx(file);
  std::unique_ptr<DataAsset> asset = NewDataAsset(j, path, ctx);
  FillDataAsset(*asset, j, ctx);
  return asset;
}

std::string Assets::TemplateCycle(std::string_view path) {
  const auto& loading = TheCache().loadingTemplates;
  // Compared as normalised files, so "Ships/../Ships/Scout" and "Ships/Scout" count as the same
  // template.
  const fs::path file = FileOf(path).lexically_normal();
  auto first = std::find_if(loading.begin(), loading.end(),
                            [&](const auto& entry) { return entry.second == file; });
  if (first == loading.end()) return "";
  std::string chain;
  // With A, B and C loading, a request for B gives "B -> C -> B"; A is outside the cycle and left
  // out.
  for (auto it = first; it != loading.end(); ++it) chain += it->first + " -> ";
  return chain + std::string(path);
}

const Template* Assets::TryLoadTemplate(std::string_view path) {
  Cache& cache = TheCache();
  if (auto it = cache.templates.find(path); it != cache.templates.end()) return it->second.get();
  if (!Exists(path)) return nullptr;
  if (std::string cycle = TemplateCycle(path); !cycle.empty())
    throw AssetError(FileOf(path).string() + ": contains itself (" + cycle + ")");
  Json j = ReadJson(path);
  // Listed while its nodes load, so a reference back to it is caught instead of recursing.
  cache.loadingTemplates.emplace_back(std::string(path), FileOf(path).lexically_normal());
  // Pops the entry on a throw as well as on return; a failed load left in the list would make the
  // next attempt look like a cycle. Nested loads have popped theirs by then, so the last entry is
  // this one.
  struct Unlist {
    Cache& cache;
    ~Unlist() { cache.loadingTemplates.pop_back(); }
  } unlist{cache};
  std::unique_ptr<Template> t = Template::FromJson(j, FileOf(path).string());
  // FromJson names the template after its file; keep the asset path for lookups.
  const Template* raw = t.get();
  cache.templates.emplace(std::string(path), std::move(t));
  return raw;
}

size_t Assets::TemplateCount() {
  return TheCache().templates.size();
}

const TextAsset* Assets::TryLoadText(std::string_view pathWithExtension) {
  Cache& cache = TheCache();
  if (auto it = cache.texts.find(pathWithExtension); it != cache.texts.end())
    return it->second.get();
  auto t = std::make_unique<TextAsset>();
  // A miss is not cached, so a file created later is found by the next call.
  if (!ReadFile(Root() / std::string(pathWithExtension), t->text)) return nullptr;
  t->path = std::string(pathWithExtension);
  std::string stem = StemOf(pathWithExtension);
  // "Game.json" gives "Game". Without a dot, find_last_of returns npos and substr keeps the whole
  // name.
  t->name = stem.substr(0, stem.find_last_of('.'));
  const TextAsset* raw = t.get();
  cache.texts.emplace(std::string(pathWithExtension), std::move(t));
  return raw;
}

std::vector<std::string> Assets::List(std::string_view folder) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path dir = Root() / std::string(folder);
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A walk that fails part way ends here, and the paths found so far are still returned.
    if (ec) break;
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    fs::path rel = fs::relative(it->path(), Root(), ec);
    rel.replace_extension();
    // The result can be passed straight back to the loaders: assets/Ships/Scout.json is listed as
    // "Ships/Scout", with forward slashes on every platform.
    out.push_back(rel.generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every asset pointer handed out earlier dangles after this. The root and the list of loading
// templates stay as they are.
void Assets::Clear() {
  Cache& cache = TheCache();
  cache.templates.clear();
  cache.data.clear();
  cache.texts.clear();
}

namespace detail {
const DataAsset* LoadAssetField(const Json& j, LoadContext& ctx, const char* typeName,
                                bool (*isType)(const DataAsset*)) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail(std::string("a path to a ") + typeName + " asset", j);
  std::string path = j.get<std::string>();
  // One leading '@' is optional: "@Ships/Scout" and "Ships/Scout" name the same asset.
  if (!path.empty() && path[0] == '@') path.erase(0, 1);
  const DataAsset* a = nullptr;
  try {
    a = Assets::TryLoadData(path);
  } catch (const AssetError&) {
    // A template (or other JSON) where data belongs: the fault is this field, not that file.
    if (!Assets::IsDataAssetFile(path))
      ctx.Fail(std::string("a path to a ") + typeName + " asset, but " + path +
               " holds none (no \"type\" at its top)");
    // The file does declare a type, so its own error stands. Malformed JSON does not get this far:
    // IsDataAssetFile parses the file again and throws that error itself.
    throw;
  }
  if (!a)
    ctx.Fail(std::string("a path to a ") + typeName + " asset (no file " +
             Assets::FileOf(path).string() + ")");
  if (!isType(a))
    ctx.Fail(std::string("a ") + typeName + " asset, but " + path + " is a " + a->GetTypeName());
  return a;
}
}  // namespace detail
