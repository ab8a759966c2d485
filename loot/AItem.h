// AItem: the component on a pickup object. A new pickup cannot be found by the looter for its
// first ARM_TIME seconds (its collider is off), and an uncollected one goes after LIFETIME.
#pragma once

#include <memory>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Collider;
class ItemSO;
class Timer;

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
  /// Switches the collider off, arms it again after ARM_TIME and schedules the end of life.
  void OnCreate() override;
  /// Stops the arming timer of a pickup that goes early.
  void OnDestroy() override;

 private:
  std::shared_ptr<Timer> _arm;
};
