// The asset loader on any bytes: a template (prefab, scene) or a data asset read from them either
// loads or stops with an AssetError whose message starts with the file it names; no other
// exception, and never a signal. References inside the input reach the game's real assets, so
// instances of real templates and links to real data are loaded too.
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeinfo>

#include "FuzzCheck.h"
#include "runtime/core/Assets.h"
#include "runtime/core/JsonReader.h"
#include "runtime/core/Log.h"
#include "runtime/core/Template.h"

namespace {

constexpr const char* INPUT_PATH = "Fuzz/Input";

// The game's layer names, as the program sets them up before loading anything.
void SetUpLayers() {
  Json j = Assets::ReadJson("Config/Layers");
  LoadContext ctx(Assets::FileOf("Config/Layers").string());
  std::vector<std::string> names;
  FieldTraits<std::vector<std::string>>::Load(j.at("layers"), names, ctx);
  Layers::Set(names);
}

void Load(std::string_view text, const std::string& file) {
  const Json j = JsonReader::Parse(text, file);
  // As the game tells them apart: a data asset file names its class at the top.
  if (j.is_object() && j.contains("type") && j["type"].is_string())
    (void)Assets::DataFromJson(j, INPUT_PATH, file);
  else
    (void)Template::FromJson(j, file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Log::SetQuiet(true);
  SetUpLayers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = Assets::FileOf(INPUT_PATH).string();
  const std::string root = Assets::Root().string();
  try {
    Load(std::string_view(reinterpret_cast<const char*>(data), size), file);
  } catch (const AssetError& e) {
    const std::string_view message = e.what();
    // The input's own file, or a real asset it refers to.
    const bool namesAFile =
        message.substr(0, file.size()) == file || message.substr(0, root.size()) == root;
    FuzzCheck(namesAFile && message.find(": ") != std::string_view::npos,
              "an asset error that names no file: " + std::string(message.substr(0, 300)));
  } catch (const std::exception& e) {
    FuzzCheck(false, std::string("not an asset error but ") + typeid(e).name() + ": " + e.what());
  }
  return 0;
}
