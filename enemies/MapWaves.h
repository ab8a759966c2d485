// MapWaves: a map's own wave list. On the map's root it hands its list to the wave scheduler
// whenever the map is built, so every map plays its own waves; repeats the scheduler appends
// past the list last until the map is built again. A map without it plays the scene's list.
#pragma once

#include <vector>

#include "enemies/WavesManager.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class MapWaves : public VTBehaviour {
  COMPONENT(MapWaves)

 public:
  /// The map's waves, in order; authored, never empty.
  std::vector<WavesEvent> wavesEvents;

  /// Serialised: wavesEvents.
  void Describe(Fields& f) override;
  /// Hands the list to the wave scheduler (a kind without an enemy or stats stops loading).
  void OnCreate() override;
};
