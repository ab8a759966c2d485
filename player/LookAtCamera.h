// LookAtCamera: keeps its object turned towards the rendering camera, after every per-frame
// step, for things that must always face the viewer (world-space health bars).
#pragma once

#include "foundation/VTBehaviour.h"

class LookAtCamera : public VTBehaviour {
  COMPONENT(LookAtCamera)

 public:
  /// Looks from the object towards the camera rig's camera (world up kept); nothing without one,
  /// and nothing when no renderer draws (headless runs without drawing never look).
  void OnLateUpdate() override;
};
