/*
 * Frames each hull through the follow camera and shakes the view through the active camera's noise
 * component. One tween and one timer are kept, so a new framing or shake ends the one before it.
 * OnCreate makes the timer that Shake reuses, so it has to run before the first shake.
 */
#include "player/Cam.h"

#include "foundation/Comfort.h"
#include "foundation/TimerManager.h"
#include "player/SpaceshipSO.h"
#include "runtime/camera/Camera.h"
#include "runtime/camera/CameraDirector.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Runtime.h"
#include "runtime/render/Renderer.h"

REGISTER_COMPONENT(Cam, -1);

void Cam::Describe(Fields& f) {
  f("vtCamera", vtCamera);
  f("brain", brain);
  f("vCam", vCam);
}

void Cam::OnCreate() {
  VTBehaviour::OnCreate();
  CAM = this;
  _transposer = vCam.Get();
  _camShakeTimer = Timer::Make();
}

void Cam::SetupCam(const SpaceshipSO& settings, float time) {
  if (_tweenTransition.IsActive()) _tweenTransition.Kill(false);
  FollowCamera* framing = vCam.Get();
  if (!framing) return;
  if (time > 0) {
    // The glide can outlast the camera, so getter and setter hold a Ref and check it.
    Ref<FollowCamera> ref(framing);
    _tweenTransition = Tween::To([ref] { return ref ? ref->cameraDistance : 0.0f; },
                                 [ref](float d) {
                                   if (ref) ref->cameraDistance = d;
                                 },
                                 settings.camDistance, time)
                           .SetTarget(framing);
  } else {
    framing->cameraDistance = settings.camDistance;
  }
  framing->lookaheadTime = settings.lookaheadTime;
}

void Cam::Shake(float time, float amplitude, float frequence) {
  // Ended before the new gain is set, because the old callback zeroes the gain of the camera that
  // shook, which may no longer be the active one.
  TimerManager::Complete(_camShakeTimer);
  FollowCamera* active = brain ? brain->activeCamera() : vCam.Get();
  CameraNoise* noise = active ? active->GetComponent<CameraNoise>() : nullptr;
  if (!noise) return;
  // The player's shake choice scales every shake here, so callers keep their own values.
  noise->amplitudeGain = amplitude * Comfort::ShakeScale(Comfort::Current().shake);
  noise->frequencyGain = frequence;
  Ref<CameraNoise> ref(noise);
  _camShakeTimer->time = time;
  _camShakeTimer->onComplete = [ref] {
    if (ref) ref->amplitudeGain = 0;
  };
  TimerManager::Begin(_camShakeTimer);
}

void Cam::EnableCamBlend(bool enable) {
  if (brain) brain->defaultBlend = enable ? 0.5f : 0.0f;
}

bool Cam::Seen() {
  Cam* rig = cam();
  return !rig || rig->Drawn();
}

bool Cam::Drawn() {
  // A missing runtime or renderer is remembered as false too; after the first call only SeeAll
  // changes the answer.
  if (!_drawnKnown) {
    const Runtime* rt = Runtime::Current();
    _drawn = rt && rt->Get<Renderer>();
    _drawnKnown = true;
  }
  return _drawn;
}
