// ShotFlights: flies every shot of the scene in one walk a frame. A stress fight holds thousands
// of shots, and visiting each through the hook walk meant an indirect call and a chain of
// scattered reads (the hook entry, the component, its object) per shot. Here a packed table holds
// each live shot's flight (its path, distance left and end) beside its transform, so a step reads
// the table in order and writes the transform, fetched well ahead; the shot's component is only
// touched when it hits or ends (in a run that never draws, its transform too). A hit mask whose
// layers hold few colliders (the enemies' shots look for the player's hull) is answered from those
// colliders, listed once per walk with their boxes, instead of a physics query per shot. Shots join
// when enabled and leave when disabled; the first shot of a scene without a table makes one (an
// object of its own), so every scene flies its shots the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"
#include "runtime/core/Math.h"

class Collider;
class Projectile;
class ProjectileSO;
class Scene;
class Transform;

class ShotFlights : public Singleton<ShotFlights> {
  COMPONENT(ShotFlights)

 public:
  /// The scene's table, made (with an object named "ShotFlights") when there is none.
  static ShotFlights& Of(Scene& scene);

  /// Room for this many shots before the table first grows (and takes the heap).
  static constexpr size_t RESERVED_SHOTS = 1024;
  /// A hit mask whose layers hold fewer colliders than this is answered from its list.
  static constexpr int FEW_TARGETS = 8;
  /// Distinct hit masks one walk lists; shots of further masks query physics each.
  static constexpr int LISTED_MASKS = 8;

  /// Creation step: the Singleton step, then the table's room.
  void OnCreate() override;
  /// Every shot in the table takes one frame of flight, in table order: the step along its path,
  /// the hit check at the position just set (Projectile::Struck on a hit), then the end of the
  /// path or of its lifetime. Shots that joined or were launched during this frame wait for the
  /// next. A listed mask's check sees the colliders enabled when the walk first met the mask, at
  /// their poses then (the walk runs before every other update, so these are physics' own).
  void OnUpdate() override;
  /// Every shot leaves the table (keeping its distance left); none flies until enabled again.
  void OnDestroy() override;

  /// Adds `shot` with the flight its fields give; nothing if it is already there. Allocates
  /// nothing below the room.
  void Add(Projectile& shot);
  /// Takes `shot` out of the table, handing its distance left back; nothing if it is not there.
  /// Safe during the walk.
  void Remove(Projectile& shot);
  /// `shot` was launched now (Init): its flight is read again from its fields, and its first
  /// step comes with the next frame. Nothing if it is not in the table.
  void Launched(Projectile& shot);
  /// `shot`'s end time changed (a piercing hit): the flight ends at the new one.
  void EndMoved(Projectile& shot);
  /// `shot`'s distance left: the table's while it flies, else `otherwise`.
  float RemainingOf(const Projectile& shot, float otherwise) const;
  /// Where `shot` is on its path: where the last step put it while it flies, else its
  /// transform's position.
  Vec3 PositionOf(const Projectile& shot) const;
  /// One step of `shot`'s flight now, whatever frame it was launched in; nothing if it is not in
  /// the table.
  void FlyNow(Projectile& shot);
  /// Shots in the table.
  size_t count() const { return _flights.size() - _holes; }

 private:
  struct Flight {
    Projectile* shot;  // null: left during the walk, taken out after it
    Transform* transform;
    const ProjectileSO* settings;
    Vec3 start;
    Vec3 end;
    float distance;
    float remaining;
    Vec3 at;               // where the last step put it (its transform's position where drawn)
    double endTime;        // game-clock time of the end
    uint64_t launchFrame;  // frame count when it joined or was last launched
  };
  /// The colliders of one hit mask, listed when the walk first meets the mask.
  struct Targets {
    uint32_t mask = 0;
    int count = -1;  // -1: too many to list; each shot asks physics
    std::array<Ref<Collider>, FEW_TARGETS> colliders{};
    std::array<Vec4, FEW_TARGETS> boxes{};  // x-z boxes: min x, min z, max x, max z
  };
  const Targets* TargetsOf(uint32_t mask);
  static Collider* FirstHit(const Targets& targets, const Vec3& at, float radius);
  Flight* Find(const Projectile& shot);
  const Flight* Find(const Projectile& shot) const;
  static void Read(Flight& f, Projectile& shot);
  /// Whether anything draws the shots: when not, a step sets a shot's transform only at a hit.
  static bool ShotsSeen();
  void Step(size_t slot, float dt, bool placed);
  void RemoveAt(size_t slot);
  void SweepHoles();

  std::vector<Flight> _flights;
  std::array<Targets, LISTED_MASKS> _targets{};
  int _listedMasks = 0;  // entries of _targets made by the current walk
  size_t _holes = 0;
  bool _walking = false;
};
