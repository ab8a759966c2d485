// ShotFlights: flies every shot of the scene in one walk a frame. A stress fight holds thousands
// of shots, and visiting each through the hook walk meant an indirect call and a chain of
// scattered reads (the hook entry, the component, its object) per shot. Here a packed table holds
// each live shot's flight (its path, distance left and end) beside its transform, so a step reads
// the table in order and writes the transform, fetched well ahead; the shot's component is only
// touched when it hits or ends (in a run that never draws, its transform too). Shots join when
// enabled and leave when disabled; the first shot of a scene without a table makes one (an
// object of its own), so every scene flies its shots the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"
#include "runtime/core/Math.h"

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

  /// Creation step: the Singleton step, then the table's room.
  void OnCreate() override;
  /// Every shot in the table takes one frame of flight, in table order: the step along its path,
  /// the hit check at the position just set (Projectile::Struck on a hit), then the end of the
  /// path or of its lifetime. Shots that joined or were launched during this frame wait for the
  /// next.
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
  Flight* Find(const Projectile& shot);
  const Flight* Find(const Projectile& shot) const;
  static void Read(Flight& f, Projectile& shot);
  /// Whether anything draws the shots: when not, a step sets a shot's transform only at a hit.
  static bool ShotsSeen();
  void Step(size_t slot, float dt, bool placed);
  void RemoveAt(size_t slot);
  void SweepHoles();

  std::vector<Flight> _flights;
  size_t _holes = 0;
  bool _walking = false;
};
