// CameraDirector: the brain on the rendering Camera's object. Every late update it advances the
// enabled follow cameras, picks the one of highest priority (the most recently enabled wins a
// tie) and drives the camera's pose and field of view from it. When the pick changes it blends
// from the previous view to the new one over `defaultBlend` seconds with an ease in-out.
#pragma once

#include "runtime/camera/CameraState.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class Camera;
class FollowCamera;

class CameraDirector : public Component {
  COMPONENT(CameraDirector)

 public:
  /// Seconds a change of follow camera takes; 0 cuts at once.
  float defaultBlend = 0.5f;
  /// Blends and cameras advance in real time instead of game time.
  bool ignoreTimeScale = false;

  void Describe(Fields& f) override;
  /// Runs after every OnUpdate and after the tweens, so targets and tweened settings are final.
  void OnLateUpdate() override;

  /// The follow camera in charge (the one being blended to during a blend), or nullptr.
  FollowCamera* activeCamera() const { return _live.Get(); }
  /// True while a blend between two follow cameras runs.
  bool isBlending() const { return _blending; }
  /// Share of the current blend done, 0..1 (1 when not blending).
  float blendProgress() const;
  /// What the director gave the camera in its last update.
  const CameraState& output() const { return _output; }

  /// The enabled follow camera of highest priority (latest enabled on ties), or nullptr.
  static FollowCamera* PickCamera();

 private:
  void StartBlend(FollowCamera* from);

  Ref<FollowCamera> _live;
  Ref<FollowCamera> _blendFrom;  // outgoing camera, still updated while it lives
  CameraState _fromSnapshot;     // the view when the blend began, if the outgoing one is gone
  CameraState _output;
  float _blendElapsed = 0;
  float _blendDuration = 0;
  bool _blending = false;
  bool _hasOutput = false;
};
