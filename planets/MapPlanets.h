// MapPlanets: a map's own planet pool. On the map's root it hands its pool (planet templates and
// their weights) to the planet field whenever the map is built, so each map has its own mix of
// healing and upgrade planets. A map without it keeps the field's authored pool.
#pragma once

#include <vector>

#include "foundation/VTBehaviour.h"
#include "planets/PlanetManager.h"
#include "runtime/core/Fields.h"

class MapPlanets : public VTBehaviour {
  COMPONENT(MapPlanets)

 public:
  /// The map's pool; authored, never empty, total weight above 0.
  std::vector<PlanetGen> planets;

  /// Serialised: planets.
  void Describe(Fields& f) override;
  /// Hands the pool to the scene's planet field.
  void OnCreate() override;
};
