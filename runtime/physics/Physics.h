// Physics: the scene queries. Queries see colliders where the last physics step (or the last
// SyncTransforms) put them, plus colliders enabled since then at the pose they were enabled at;
// they never allocate, and results go into buffers the caller owns.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class Collider;

/// Whether a query returns trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  // as Physics::queriesHitTriggers() says
  Ignore,
  Collide
};

/// What a ray hit.
struct RaycastHit {
  Collider* collider = nullptr;
  /// Where the ray met the shape (y of the ray's origin), world space.
  Vec3 point{0};
  /// Outward surface normal at `point`, in the play plane.
  Vec3 normal{0};
  /// Distance from the origin along the ray, world units.
  float distance = 0;
};

class Physics {
 public:
  /// Every layer.
  static constexpr LayerMask ALL_LAYERS{0xFFFFFFFFu};

  /// Fills `buffer` with up to `capacity` enabled colliders of the layers in `mask` whose shape
  /// overlaps (or touches) the circle of `radius` around `center` in the play plane; returns how
  /// many it wrote. Further overlaps are dropped. Allocates nothing.
  static int OverlapSphere(const Vec3& center, float radius, Collider** buffer, int capacity,
                           LayerMask mask = ALL_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The same into a span.
  static int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> buffer,
                           LayerMask mask = ALL_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return OverlapSphere(center, radius, buffer.data(), static_cast<int>(buffer.size()), mask,
                         triggers);
  }
  /// Another name for OverlapSphere.
  static int OverlapSphereNonAlloc(
      const Vec3& center, float radius, Collider** buffer, int capacity,
      LayerMask mask = ALL_LAYERS,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return OverlapSphere(center, radius, buffer, capacity, mask, triggers);
  }
  /// Casts a ray along `direction` (projected on the play plane) from `origin` for up to
  /// `maxDistance`; fills `hit` with the nearest enabled collider of `mask` it enters. Shapes
  /// that contain the origin are not hit. False when nothing was hit.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = 1e5f, LayerMask mask = ALL_LAYERS,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Pushes every transform into physics now, so queries see objects moved since the last step.
  static void SyncTransforms();

  /// Whether queries asked with UseGlobal return triggers (true at start).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Whether colliders of layers `a` and `b` make contacts (pushes, trigger enters and exits).
  /// Queries ignore this. Every pair meets at start; a layer outside 0..31 meets every layer.
  static bool LayersMeet(int a, int b);
  /// Stops (or restores) contacts between layers `a` and `b` (0..31, both directions). Pairs
  /// already touching end at the next step, with their trigger exits.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// The layers that `layer` meets, one bit per layer.
  static LayerMask MeetingMask(int layer);

  /// Solver passes per step: more is stiffer contact between pushing bodies, and slower.
  struct SolverIterations {
    int velocity = 8;
    int position = 3;
  };
  static SolverIterations solverIterations();
  /// Sets the solver passes per step (each at least 1).
  static void SetSolverIterations(SolverIterations iterations);

  /// The crowd layers: simulated rigidbodies whose only fixture is a solid circle on one of
  /// them push each other apart through the world's own crowd pass instead of Box2D contacts
  /// (see CrowdPush). None at start.
  static LayerMask crowdLayers();
  /// Sets the crowd layers; pairs already in contact are asked again at the next step.
  static void SetCrowdLayers(LayerMask layers);

  /// Makes the current layer table, solver passes and crowd layers what every new runtime
  /// starts with (the program's authored settings); otherwise each runtime starts from the
  /// defaults.
  static void KeepAsStartSettings();
  /// Back to the defaults for every new runtime: every pair meets, 8 and 3 passes, no crowd.
  static void ClearStartSettings();
};
