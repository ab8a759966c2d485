// Detector: the sphere around a ship that lists the damageable things of its target layers,
// every REFRESH_TIME seconds of game time, into a fixed 15-slot buffer and one reused list.
// The ship's turrets, the enemy controller and the player's range ring listen.
#pragma once

#include <array>
#include <vector>

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class ADamagable;
class Collider;

/// The targets of one scan, in the order the overlap query returned them. One list object per
/// detector, handed to every listener on every scan; entries may read as none once destroyed.
using DamagableList = std::vector<Ref<ADamagable>>;

class Detector : public VTBehaviour {
  COMPONENT(Detector)

 public:
  /// Seconds of game time between two scans.
  static constexpr float REFRESH_TIME = 0.15f;
  /// Slots of the scan buffer; further overlaps are dropped.
  static constexpr int CAPACITY = 15;

  /// Radius of the scan sphere, world units.
  float radius = 20;
  /// Layers whose colliders count.
  LayerMask mask;
  /// Raised after every scan with the detector's own list.
  Action<DamagableList*> onFoundTargets;

  /// The last scan's result.
  DamagableList& damagables() { return _damagables; }

  /// Serialised: radius, mask.
  void Describe(Fields& f) override;
  /// Creates the list and the buffer; the first scan comes REFRESH_TIME later.
  void OnCreate() override;
  /// Scans when REFRESH_TIME has passed since the last scan.
  void OnUpdate() override;
  /// Lists the damagables in range now and raises onFoundTargets. Allocates nothing.
  void Scan();

 private:
  void ParkUntilDue();
  std::array<Collider*, CAPACITY> _colliders{};
  DamagableList _damagables;
  float _refreshTime = 0;
};
