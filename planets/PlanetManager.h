// PlanetManager: keeps a loose ring of planets around the player on an endless map. Planets are
// spawned ahead of the ship, off screen and apart from each other; one that falls too far behind
// is removed and answered by zero, one or two new ones, so the field hovers just above
// `minPlanets`. Spawned planets are children of the manager's object.
#pragma once

#include <array>
#include <limits>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "game/Game.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class APlanet;
class Collider;
class Template;

/// One entry of the planet pool: a planet template and its relative spawn weight.
struct PlanetGen {
  const Template* planet = nullptr;
  float weight = 0;
  void Describe(Fields& f) {
    f.Required("planet", planet);
    f.Range("weight", weight, 0, std::numeric_limits<float>::max());
  }
};

/// A pool entry must name a planet template that has its reach trigger.
template <>
struct FieldTraits<PlanetGen> {
  static void Load(const Json& j, PlanetGen& v, LoadContext& ctx);
  static void Copy(PlanetGen& d, const PlanetGen& s, CloneContext&) { d = s; }
};
/// The pool must not be empty and its weights must add up to more than 0.
template <>
struct FieldTraits<std::vector<PlanetGen>> {
  static void Load(const Json& j, std::vector<PlanetGen>& v, LoadContext& ctx);
  static void Copy(std::vector<PlanetGen>& d, const std::vector<PlanetGen>& s, CloneContext&) {
    d = s;
  }
};

class PlanetManager : public VTBehaviour {
  COMPONENT(PlanetManager)

 public:
  /// Spawn centre and disappearance centre, world units ahead of the player.
  static constexpr float SPAWN_AHEAD = 60;
  static constexpr float RANGE_AHEAD = 40;
  /// Spawn ring radius and thickness as fractions of `rangePlanetDisapear`, and their widening
  /// per retry.
  static constexpr float RING_RADIUS = 0.6f;
  static constexpr float RING_WALL = 0.4f;
  static constexpr float RING_WIDENING = 0.1f;
  static constexpr int RETRIES = 31;
  /// No planet is placed within this many world units of another planet's collider.
  static constexpr float CLEARANCE = 40;
  static constexpr int CLEARANCE_SLOTS = 5;
  /// The enlarged view a new planet must lie outside of (viewport units).
  static constexpr float VIEW_MIN_X = -0.2f, VIEW_MAX_X = 1.2f;
  static constexpr float VIEW_MIN_Y = -0.2f, VIEW_MAX_Y = 1.1f;
  /// The sampler's full turn.
  static constexpr float ANGLE_FACTOR = 6.28f;

  /// The pool; authored, never empty, total weight above 0.
  std::vector<PlanetGen> planets;
  /// Seconds of scaled time between two range checks.
  float timerUpdateRange = 0.3f;
  /// Planets farther than this from the point ahead of the player are replaced; also the scale
  /// of the spawn ring. World units.
  float rangePlanetDisapear = 200;
  /// The field's size is held just above this.
  int minPlanets = 6;
  /// Draws the ranges in the authoring view only; no effect in the game.
  bool _isShowingGizmos = false;

  void Describe(Fields& f) override;
  /// Subscribes to the state changes; works out which layers planets live on.
  void OnCreate() override;
  /// Counts scaled time down to the next range check.
  void OnUpdate() override;

  /// Replaces the pool with a map's own (planets already out stay until replaced).
  void UsePool(const std::vector<PlanetGen>& pool);

  /// Lists a planet (called from its creation step) unless it is listed already.
  void RegisterPlanet(APlanet* planet);
  /// Unlists a planet and destroys its object; nothing if it is not listed. Never replaces it.
  void UnregisterPlanet(APlanet* planet);
  /// A planet's service was taken and it started its destruction (counted for the summary).
  void OnPlanetUsed() { ++_planetsUsed; }

  /// The live planets in order of registration (entries may be planets being destroyed).
  const std::vector<Ref<APlanet>>& currentPlanets() const { return _currentPlanets; }
  /// Planets used in the current run.
  int planetsUsed() const { return _planetsUsed; }

  // The field's steps, public so tests and benchmarks can drive them one by one.
  /// Tops the field up at the start of a run: minPlanets / 2 - c + 1 planets when c (the live
  /// count) is at most minPlanets / 2.
  void OnGameStateChanged(Game::States newState);
  /// Replaces every planet farther than rangePlanetDisapear from the point ahead of the player.
  void CheckRangePlanets();
  /// Removes the planet at `index` and spawns 0, 1 or 2 new ones by how many are left.
  void ReplacePlanet(int index);
  /// Spawns one planet ahead of the player, off screen and clear of the others if it can.
  void SpawnPlanet();
  /// True when no planet's collider lies within CLEARANCE of `position` and `position` lies
  /// outside the game camera's enlarged view. Allocates nothing.
  bool PositionPlanetIsPossible(const Vec3& position);
  /// True when the viewport point `v` (x, y across the screen, z the depth) lies outside the
  /// enlarged view: behind the camera, or beyond the margins.
  static bool IsOutsideView(const Vec3& v);
  /// Sum of the pool's weights.
  float TotalWeight() const;
  /// The pool entry that the draw `r` (0 to TotalWeight()) picks: the first after whose weight
  /// `r` is used up, so a draw of exactly 0 picks the first entry whatever its weight.
  const PlanetGen* PickPlanet(float r) const;
  /// A point on the ring of `ringRadius` around `offset`, scattered uniformly over the disc of
  /// `wallRadius` (horizontal plane; angle 0 along +z, growing towards +x).
  static Vec3 GetRandomPositionInTorus(const Vec3& offset, float ringRadius, float wallRadius);

 private:
  APlanet* GetRandomPlanet(const Vec3& position);
  void FindPlanetLayers();
  int SpawnCountFor(int planetsLeft) const;
  bool IsPlanetCollider(const Collider* c) const;
  bool OutsideEnlargedView(const Vec3& position) const;

  std::vector<Ref<APlanet>> _currentPlanets;
  float _timer = 0;
  std::array<Collider*, CLEARANCE_SLOTS> _collidersPlanets{};
  LayerMask _planetLayers{0xFFFFFFFFu};
  int _planetsUsed = 0;
};
