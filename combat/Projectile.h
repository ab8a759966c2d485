// Projectile: the concrete shot. It flies a straight 200-unit path on the play plane at its
// settings' speed, checks one collider slot of its hit sphere every frame, hits each damagable
// once, passes through plain obstacles unless it has a hit effect, and leaves a hit effect
// facing out of the surface it struck. The scene's ShotFlights flies it: a shot has no update
// hook of its own, so thousands in flight are one packed walk instead of as many hook visits.
#pragma once

#include <array>

#include "combat/AProjectile.h"

class Collider;

class Projectile : public AProjectile {
  COMPONENT(Projectile)

 public:
  /// Length of every path, world units.
  static constexpr float PATH_LENGTH = 200;

  // What a frame of flight reads comes first, so one step touches few cache lines.
  Vec3 startPoint{0};
  Vec3 endPoint{0};
  float distance = PATH_LENGTH;
  float remainingDistance = 0;
  /// Most targets one shot remembers; a shot that has hit this many hits nothing more, so no
  /// target is ever hit twice.
  static constexpr int MAX_HITS = 32;
  int hitCount = 0;

  /// Targets already hit (each is hit at most once), in a fixed buffer so shots never allocate.
  std::array<Ref<ADamagable>, MAX_HITS> hits{};

  /// AProjectile::Init, then lays out the path from the current pose; the flight's first step
  /// comes with the next frame.
  void Init(Entity* shooter, float damage) override;
  /// Joins the scene's flights (making them when the scene has none).
  void OnEnable() override;
  /// Leaves the scene's flights.
  void OnDisable() override;
  /// One frame of flight, as ShotFlights runs it: the step along the path (the transform is
  /// this shot's own, handed in by the walk), the hit check at the position just set, then the
  /// end of the path or of the lifetime.
  void Fly(Transform& at);
  /// Looks at the one collider the hit sphere overlaps first this frame.
  virtual void CheckForHit();

 private:
  friend class ShotFlights;
  void SpawnHitEffect(Collider& hit);
  int _flightSlot = -1;  // this shot's place in ShotFlights' table, -1 when not flying
};
