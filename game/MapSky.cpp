/*
 * Sets the main camera's background colour once, on creation; without a main camera it does
 * nothing.
 */
#include "game/MapSky.h"

#include "runtime/camera/Camera.h"

REGISTER_COMPONENT(MapSky, 0);

void MapSky::Describe(Fields& f) {
  f("background", background);
}

void MapSky::OnCreate() {
  VTBehaviour::OnCreate();
  if (Camera* camera = Camera::main()) camera->backgroundColor = background;
}
