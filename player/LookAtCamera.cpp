#include "player/LookAtCamera.h"

#include "player/Cam.h"
#include "runtime/camera/Camera.h"

REGISTER_COMPONENT(LookAtCamera, 0);

void LookAtCamera::OnLateUpdate() {
  Cam* rig = cam();
  if (!rig) return;
  // Nothing but the picture reads the turn (a world-space canvas lays out from its position and
  // scale), so a run that never draws leaves the hook: a crowd's bars are not visited at all.
  if (!rig->Drawn()) {
    LeaveHooks(HOOK_LATE_UPDATE);
    return;
  }
  Camera* camera = rig->vtCamera.Get();
  if (!camera) return;
  const Vec3 towards = camera->transform().position() - transform().position();
  if (glm::length(towards) > mathf::EPSILON)
    transform().SetRotation(mathf::LookRotation(glm::normalize(towards), mathf::UP));
}
