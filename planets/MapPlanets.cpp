/*
 * Passes the map's planet pool to the scene's planet field on creation; without a field it logs a
 * warning and changes nothing.
 */
#include "planets/MapPlanets.h"

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"

REGISTER_COMPONENT(MapPlanets, 0);

void MapPlanets::Describe(Fields& f) {
  f.Required("planets", planets);
}

void MapPlanets::OnCreate() {
  VTBehaviour::OnCreate();
  PlanetManager* field = gameObject().scene().FindObjectOfType<PlanetManager>();
  if (!field) {
    Log::Warning("MapPlanets: no planet field in the scene; the map's pool is not used");
    return;
  }
  field->UsePool(planets);
}
