// MapSky: a map's sky colour. On the map's root it sets the colour the main camera clears to
// whenever the map is built; the map's own nebula and star layers (its children) draw over it.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"

class MapSky : public VTBehaviour {
  COMPONENT(MapSky)

 public:
  /// The deepest colour of the sky, behind everything.
  Color background{0.02f, 0.02f, 0.06f, 1};

  /// Serialised: background.
  void Describe(Fields& f) override;
  /// Gives the main camera this map's background.
  void OnCreate() override;
};
