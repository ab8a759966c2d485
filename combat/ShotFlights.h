// ShotFlights: flies every shot of the scene in one walk a frame. A stress fight holds thousands
// of shots, and visiting each through the hook walk meant an indirect call and a chain of
// scattered reads (the hook entry, the component, its object) per shot; here a packed table
// holds each live shot beside its transform, so the walk fetches both well ahead and steps them
// in order. Shots join when enabled and leave when disabled; the first shot of a scene without
// a table makes one (an object of its own), so every scene flies its shots the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"

class Projectile;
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
  /// Every shot in the table takes one frame of flight (Projectile::Fly), in table order; shots
  /// that joined or were launched during this frame wait for the next.
  void OnUpdate() override;
  /// Every shot leaves the table; they fly no more until enabled again.
  void OnDestroy() override;

  /// Adds `shot` to the table; nothing if it is already there. Allocates nothing below the room.
  void Add(Projectile& shot);
  /// Takes `shot` out of the table; nothing if it is not there. Safe during the walk.
  void Remove(Projectile& shot);
  /// `shot` (in the table) was launched now: its first step comes with the next frame.
  void Launched(Projectile& shot);
  /// Shots in the table.
  size_t count() const { return _flights.size() - _holes; }

 private:
  struct Flight {
    Projectile* shot;  // null: left during the walk, taken out after it
    Transform* transform;
    uint64_t launchFrame;  // frame count when it joined or was last launched
  };
  void RemoveAt(size_t slot);
  void SweepHoles();

  std::vector<Flight> _flights;
  size_t _holes = 0;
  bool _walking = false;
};
