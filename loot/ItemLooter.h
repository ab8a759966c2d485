// ItemLooter: travels with the player's ship and takes the pickups around it. A few times a
// second it sweeps a sphere for armed pickups; each one found is pulled in along an accelerating
// path that follows the moving ship, and collected (credited to its kind, then destroyed) once it
// comes within the collect radius. Sweeps and pulls allocate nothing.
#pragma once

#include <array>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class AItem;
class Collider;

class ItemLooter : public VTBehaviour {
  COMPONENT(ItemLooter)

 public:
  /// Seconds of game time between two detection sweeps.
  static constexpr float REFRESH_TIME = 0.15f;
  /// Pickups one sweep can return; the rest are found by later sweeps.
  static constexpr int MAX_FOUND = 15;

  /// One pickup being pulled in.
  struct Collect {
    Ref<AItem> item;
    /// Where it was when detected (kept for reference; the motion does not read it).
    Vec3 startPos{0};
    /// Seconds since detection.
    float timer = 0;
    /// Seconds the pull takes: 2 × distance at detection / detectRadius.
    float startTimer = 0;
    /// Moves the pickup the fraction clamp(timer / startTimer, 0, 1) of the way left to
    /// `position` (world), so it speeds up and lands on the target when the pull ends.
    void MoveToward(const Vec3& position);
  };

  /// Radius of the detection sphere, world units.
  float detectRadius = 8;
  /// Distance at which a pulled pickup is collected, world units.
  float collectRadius = 0.8f;
  /// Layers of the pickups.
  LayerMask mask;

  void Describe(Fields& f) override;
  /// Starts the sweep clock at the current game time and sizes the list of pulls.
  void OnCreate() override;
  /// Sweeps when REFRESH_TIME has passed since the last sweep, then moves every pull.
  void OnUpdate() override;

  /// One detection sweep now: every armed pickup in the sphere (15 at most) starts its pull.
  void Detect();
  /// Starts pulling `item` in, as a sweep does: its collider goes off so no sweep finds it
  /// again, its outward slide stops where it is, and the pull lasts 2 × distance / detectRadius.
  void Pull(AItem& item);
  /// Advances every pull by the frame's scaled step and collects those within collectRadius.
  void MoveItems();

  /// The pickups in flight, in order of detection.
  const std::vector<Collect>& items() const { return _items; }
  /// Experience one "Xp" pickup is worth now: the player ship's experience-gain stat applied to
  /// 1, rounded to the nearest integer (halves to even); 1 without a ship.
  static int XpAmount();

 private:
  void OnCollect(size_t index);

  std::array<Collider*, MAX_FOUND> colliders{};
  double _refreshTime = 0;
  std::vector<Collect> _items;
};
