#include "player/LookAtCamera.h"

#include "player/Cam.h"
#include "runtime/camera/Camera.h"

REGISTER_COMPONENT(LookAtCamera, 0);

void LookAtCamera::OnLateUpdate() {
  Cam* rig = cam();
  Camera* camera = rig ? rig->vtCamera.Get() : nullptr;
  if (!camera) return;
  const Vec3 towards = camera->transform().position() - transform().position();
  if (glm::length(towards) > mathf::EPSILON)
    transform().SetRotation(mathf::LookRotation(glm::normalize(towards), mathf::UP));
}
