// Cam: the camera rig, registered as CAM. It frames each hull type (camera distance and
// look-ahead from the hull's settings) and shakes the view on hits, deaths and explosions, as
// hard as the player's screen-shake choice allows.
#pragma once

#include <memory>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"
#include "runtime/tween/Tween.h"

class Camera;
class CameraDirector;
class FollowCamera;
class SpaceshipSO;
class Timer;

class Cam : public VTBehaviour {
  COMPONENT(Cam)

 public:
  Ref<Camera> vtCamera;
  Ref<CameraDirector> brain;
  Ref<FollowCamera> vCam;

  void Describe(Fields& f) override;
  void OnCreate() override;

  /// Frames `settings`: the distance glides over `time` seconds (jumps when 0), the
  /// look-ahead changes at once.
  void SetupCam(const SpaceshipSO& settings, float time);
  /// Shakes the view for `time` seconds of game time; a new shake replaces the running one. The
  /// amplitude is scaled by the player's screen-shake choice (none when off, half reduced).
  void Shake(float time, float amplitude, float frequence);
  /// Blends between virtual cameras over 0.5 s when true, cuts when false.
  void EnableCamBlend(bool enable);
  /// Whether a renderer draws this runtime, asked once (renderers are made before the scene):
  /// what only the viewer sees can be left alone in runs that never draw.
  bool Drawn();
  /// Whether what only the viewer sees (numbers, flashes, sparks, wrecks) is worth making: false
  /// in a run whose camera rig no renderer draws, true where there is no rig (a bare scene).
  static bool Seen();
  /// Makes everything only the viewer sees, renderer or not: the stress scene times the
  /// simulation a window pays, numbers, sparks and wrecks included.
  void SeeAll() {
    _drawn = true;
    _drawnKnown = true;
  }

 private:
  std::shared_ptr<Timer> _camShakeTimer;
  FollowCamera* _transposer = nullptr;
  Tween _tweenTransition;
  bool _drawnKnown = false;
  bool _drawn = false;
};
