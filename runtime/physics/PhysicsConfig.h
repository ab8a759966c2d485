// PhysicsConfig: the authored physics settings (assets/Config/Physics.json): which layer pairs
// never make contacts, the solver's passes per step and the crowd layers, whose hulls push each
// other apart through the crowd pass (Physics::crowdLayers). Layer names must be set first.
//
//   { "velocityIterations": 8, "positionIterations": 3, "crowdLayers": ["Enemy"],
//     "ignoreCollisions": { "Pickup": ["Enemy", "Pickup"], "Planet": ["Enemy"] } }
//
// Each entry stops both directions of its pairs; anything left out keeps the defaults (every
// pair meets, 8 and 3 passes, no crowd).
#pragma once

#include <string_view>

#include "runtime/core/Fields.h"

class PhysicsConfig {
 public:
  /// The asset read by LoadAsset when none is named.
  static constexpr std::string_view ASSET = "Config/Physics";

  /// Applies the settings in `j` to Physics, also for every runtime made afterwards (see
  /// Physics::KeepAsStartSettings); a bad value stops with the file and JSON path.
  static void Load(const Json& j, LoadContext& ctx);
  /// Reads and applies `asset` when it exists (nothing otherwise); throws AssetError when bad.
  static void LoadAsset(std::string_view asset = ASSET);
};
