// AItem: the component on a pickup object. A new pickup cannot be found by the looter for its
// first ARM_TIME seconds (its collider is off), and an uncollected one goes after LIFETIME.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Collider;
class ItemSO;

class AItem : public VTBehaviour {
  COMPONENT(AItem)

 public:
  /// Seconds of game time before a new pickup can be detected.
  static constexpr float ARM_TIME = 0.25f;
  /// Seconds of game time after which an uncollected pickup is destroyed.
  static constexpr float LIFETIME = 30.0f;

  /// The kind of this pickup (authored on the template).
  ItemSO* settings = nullptr;
  /// The collider the looter's sweep finds; the collider on this object when not authored.
  Ref<Collider> coll;

  void Describe(Fields& f) override;
  /// Switches the collider off, starts the arming countdown and schedules the end of life.
  void OnCreate() override;
  /// Counts the arming time down in scaled time; once it has run out the collider is on again
  /// and this component stops updating, so lying pickups cost nothing per frame.
  void OnUpdate() override;

 private:
  // Counted here rather than on a shared timer, so that a stream of pickups allocates nothing.
  double _arm = ARM_TIME;
};
