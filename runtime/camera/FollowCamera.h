// FollowCamera: a virtual camera that frames a target on the play plane. It looks down at a
// fixed, authored angle and sits `cameraDistance` back along its view from a look-at point; that
// point follows the target, led by the target's velocity times `lookaheadTime`, with per-axis
// damping. A CameraNoise beside it adds shake. The CameraDirector on the rendering camera picks
// the enabled follow camera of highest priority and updates the cameras once a frame, in its
// late update; a follow camera does nothing on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/camera/CameraState.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class FollowCamera : public Component {
  COMPONENT(FollowCamera)

 public:
  /// What to keep in view; with none, the camera stays where its transform is.
  Ref<Transform> follow;
  /// The director uses the enabled camera with the highest priority (ties: most recently enabled).
  int priority = 10;
  /// Vertical field of view, degrees.
  float fieldOfView = 60;
  /// World units from the look-at point back to the camera, along the view.
  float cameraDistance = 30;
  /// Degrees the view looks down from the horizontal (90 = straight down).
  float pitch = 60;
  /// Degrees the view is turned about world up (0 looks towards +z).
  float yaw = 0;
  /// Seconds of the target's velocity the look-at point runs ahead by; 0 centres the target.
  float lookaheadTime = 0;
  /// Seconds over which the measured velocity is smoothed; 0 uses each frame's raw velocity.
  float lookaheadSmoothing = 0.2f;
  /// Looks ahead only along the play plane (vertical motion ignored).
  bool lookaheadIgnoreY = true;
  /// Seconds the look-at point takes to close 99% of a gap along the camera's right, up and
  /// forward axes; 0 follows rigidly.
  float xDamping = 0;
  float yDamping = 0;
  float zDamping = 0;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Advances the camera by `dt` seconds: measures the target's velocity, moves the look-at
  /// point, writes the pose to this object's transform and adds the noise. Runs at most once a
  /// frame; later calls in the same frame do nothing.
  void UpdateState(float dt);
  /// The pose and field of view of the last update, noise included.
  const CameraState& state() const { return _state; }
  /// The rotation the authored angles give (no noise).
  Quat viewRotation() const { return mathf::Euler(pitch, yaw, 0); }
  /// The point the view is centred on (target plus look-ahead, after damping).
  const Vec3& lookAtPoint() const { return _tracked; }
  /// The target's smoothed velocity, world units per second.
  const Vec3& targetVelocity() const { return _velocity; }
  /// Forgets the motion history so the next update snaps to the target (after a teleport).
  void Cut() { _hasHistory = false; }
  /// Counts as the most recently enabled camera, winning priority ties.
  void MoveToTopOfPriority();
  /// Order of the last enable; higher is more recent.
  uint64_t activationOrder() const { return _activation; }

  /// Every enabled follow camera, in no particular order.
  static const std::vector<Ref<FollowCamera>>& Enabled();

 private:
  Vec3 SampleTarget() const;
  void Track(const Vec3& target, float dt);

  CameraState _state;
  Vec3 _lastTarget{0};
  Vec3 _velocity{0};
  Vec3 _tracked{0};
  uint64_t _activation = 0;
  uint64_t _updatedFrame = ~0ull;
  bool _hasHistory = false;
};
