#include "player/LookAtCamera.h"

#include "player/Cam.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Runtime.h"
#include "runtime/render/Renderer.h"

REGISTER_COMPONENT(LookAtCamera, 0);

void LookAtCamera::OnStart() {
  // Nothing but the picture reads the turn (a world-space canvas lays out from its position and
  // scale), so a run that never draws skips it. The renderer is made before the scene loads.
  const Runtime* rt = Runtime::Current();
  _drawn = rt && rt->Get<Renderer>();
}

void LookAtCamera::OnLateUpdate() {
  if (!_drawn) return;
  Cam* rig = cam();
  Camera* camera = rig ? rig->vtCamera.Get() : nullptr;
  if (!camera) return;
  const Vec3 towards = camera->transform().position() - transform().position();
  if (glm::length(towards) > mathf::EPSILON)
    transform().SetRotation(mathf::LookRotation(glm::normalize(towards), mathf::UP));
}
