// Projectile: the concrete shot. It flies a straight 200-unit path on the play plane at its
// settings' speed, checks one collider slot of its hit sphere every frame, hits each damagable
// once, passes through plain obstacles unless it has a hit effect, and leaves a hit effect
// facing out of the surface it struck. The scene's ShotFlights flies it: a shot has no update
// hook of its own, and while it flies its distance left lives in the flights' packed table, so
// a frame of thousands of shots reads that table and each shot's transform, not each component.
#pragma once

#include <array>

#include "combat/AProjectile.h"

class Collider;

class Projectile : public AProjectile {
  COMPONENT(Projectile)

 public:
  /// Length of every path, world units.
  static constexpr float PATH_LENGTH = 200;

  /// The path laid out by Init, world space.
  Vec3 startPoint{0};
  Vec3 endPoint{0};
  /// Its length, world units.
  float distance = PATH_LENGTH;
  /// Most targets one shot remembers; a shot that has hit this many hits nothing more, so no
  /// target is ever hit twice.
  static constexpr int MAX_HITS = 32;

  /// Targets already hit (each is hit at most once), in a fixed buffer so shots never allocate.
  std::array<Ref<ADamagable>, MAX_HITS> hits{};
  int hitCount = 0;

  /// AProjectile::Init, then lays out the path from the current pose; the flight's first step
  /// comes with the next frame.
  void Init(Entity* shooter, float damage) override;
  /// AProjectile::OnHit; a later end it sets is the flight's from now on.
  void OnHit(ADamagable* damagable) override;
  /// Joins the scene's flights (making them when the scene has none).
  void OnEnable() override;
  /// Leaves the scene's flights, keeping its distance left.
  void OnDisable() override;

  /// World units of the path still to fly (0 before Init and at the path's end).
  float remainingDistance() const;
  /// Where the shot is now, world space. The transform shows it wherever a renderer draws the
  /// game; a run that never draws sets the transform only at hits, so read this instead.
  Vec3 flightPosition() const;
  /// One frame of this shot's flight now, as the flights' walk runs it for every shot: nothing
  /// when it is not flying.
  void Fly();
  /// What the shot does about `hit`, the first collider its hit sphere overlaps this frame: a
  /// damagable not hit before is hit; an obstacle stops it when it has a hit effect.
  void Struck(Collider& hit);

 private:
  friend class ShotFlights;
  void SpawnHitEffect(Collider& hit);
  float _remaining = 0;  // distance left while not in the flights' table
  int _flightSlot = -1;  // this shot's place in ShotFlights' table, -1 when not flying
};
