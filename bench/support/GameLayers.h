// The game's layer names, for benchmarks that load its templates: a template naming a layer the
// table does not know stops loading.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/core/Assets.h"
#include "runtime/core/Fields.h"

/// Points the assets at the source tree and names the layers as the game does.
inline void UseGameAssets() {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  const Json layers = Assets::ReadJson("Config/Layers");
  Layers::Set(layers["layers"].get<std::vector<std::string>>());
}
