// Map: marks the root of a map template (a level's scenery). Pickups dropped during a run are
// placed under the live map, so they go with it.
#pragma once

#include "foundation/VTBehaviour.h"

class Map : public VTBehaviour {
  COMPONENT(Map)
};
