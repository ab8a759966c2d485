/*
 * Passes a map's authored waves to the scheduler at creation, naming this component and field so
 * that a rejected entry can be located.
 */
#include "enemies/MapWaves.h"

#include "runtime/core/Log.h"

REGISTER_COMPONENT(MapWaves, 0);

void MapWaves::Describe(Fields& f) {
  f.Required("wavesEvents", wavesEvents);
}

void MapWaves::OnCreate() {
  VTBehaviour::OnCreate();
  WavesManager* waves = WavesManager::Instance();
  if (!waves) {
    Log::Warning("MapWaves: no wave scheduler in the scene; the map's waves are not used");
    return;
  }
  if (!wavesEvents.empty()) waves->UseWaves(wavesEvents, *this, "wavesEvents");
}
