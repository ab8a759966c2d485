#include "runtime/camera/CameraDirector.h"

#include "runtime/camera/Camera.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Time.h"

REGISTER_COMPONENT(CameraDirector, 0);

namespace {
float EaseInOut(float t) {
  t = mathf::Clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

void CameraDirector::Describe(Fields& f) {
  f("defaultBlend", defaultBlend);
  f("ignoreTimeScale", ignoreTimeScale);
}

FollowCamera* CameraDirector::PickCamera() {
  FollowCamera* best = nullptr;
  for (const Ref<FollowCamera>& ref : FollowCamera::Enabled()) {
    FollowCamera* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  return best;
}

float CameraDirector::blendProgress() const {
  return _blending && _blendDuration > 0 ? mathf::Clamp01(_blendElapsed / _blendDuration) : 1;
}

void CameraDirector::StartBlend(FollowCamera* from) {
  // A blend interrupted by another change starts again from the view as it stands.
  _blendFrom = _blending ? nullptr : from;
  _fromSnapshot = _output;
  _blendElapsed = 0;
  _blendDuration = defaultBlend;
  _blending = true;
}

void CameraDirector::OnLateUpdate() {
  const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // 1. Advance every follow camera, so one that takes over has a current view.
  for (const Ref<FollowCamera>& ref : FollowCamera::Enabled())
    if (FollowCamera* c = ref.Get(); c && c->isActiveAndEnabled()) c->UpdateState(dt);
  // 2. Pick the camera in charge; a change starts a blend (or cuts).
  FollowCamera* best = PickCamera();
  if (best != _live.Get()) {
    if (best && _hasOutput && defaultBlend > 0)
      StartBlend(_live.Get());
    else
      _blending = false;
    _live = best;
  } else if (_blending) {
    _blendElapsed += dt;
    if (_blendElapsed >= _blendDuration) _blending = false;
  }
  if (!best) return;  // nothing to show: the camera keeps its last pose
  // 3. The view: the live camera's, or the blend towards it.
  CameraState view = best->state();
  if (_blending) {
    FollowCamera* from = _blendFrom.Get();
    const CameraState& start = from && from->isActiveAndEnabled() ? from->state() : _fromSnapshot;
    view = CameraState::Lerp(start, view, EaseInOut(_blendElapsed / _blendDuration));
  }
  _output = view;
  _hasOutput = true;
  // 4. Drive the rendering camera.
  transform().SetPositionAndRotation(view.position, view.rotation);
  if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = view.fieldOfView;
}
