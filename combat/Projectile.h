// Projectile: the concrete shot. It flies a straight 200-unit path on the play plane at its
// settings' speed, checks one collider slot of its hit sphere every frame, hits each damagable
// once, passes through plain obstacles unless it has a hit effect, and leaves a hit effect
// facing out of the surface it struck.
#pragma once

#include <array>

#include "combat/AProjectile.h"

class Collider;

class Projectile : public AProjectile {
  COMPONENT(Projectile)

 public:
  /// Length of every path, world units.
  static constexpr float PATH_LENGTH = 200;

  Vec3 startPoint{0};
  Vec3 endPoint{0};
  float distance = PATH_LENGTH;
  float remainingDistance = 0;
  /// Most targets one shot remembers; a shot that has hit this many hits nothing more, so no
  /// target is ever hit twice.
  static constexpr int MAX_HITS = 32;

  /// Targets already hit (each is hit at most once), in a fixed buffer so shots never allocate.
  std::array<Ref<ADamagable>, MAX_HITS> hits{};
  int hitCount = 0;

  /// AProjectile::Init, then lays out the path from the current pose.
  void Init(Entity* shooter, float damage) override;
  /// One step of flight, then the hit check at the position just set.
  void OnUpdate() override;
  /// Looks at the one collider the hit sphere overlaps first this frame.
  virtual void CheckForHit();

 private:
  void SpawnHitEffect(Collider& hit);
  std::array<Collider*, 1> _colliders{};
};
