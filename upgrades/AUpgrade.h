// AUpgrade: an upgrade the player owns, one component per owned upgrade on a child object of the
// player. It is made at tier 1 by the first purchase (Init runs its first effect) and raised one
// tier by each further purchase (Upgrade). Reaching the upgrade's tierMax is reported once to the
// upgrade manager, which takes the upgrade out of the run's pool.
#pragma once

#include "foundation/VTBehaviour.h"

class Spaceship;
class UpgradeSO;

class AUpgrade : public VTBehaviour {
 public:
  /// The catalogue entry this upgrade stands for; set by Init.
  const UpgradeSO* settings() const { return _settings; }
  /// The owned tier: 1 from the first purchase, one more per further purchase.
  int tier() const { return _tier; }

  /// First purchase: stores `settings`, runs FirstAddEffect, then reports the upgrade fully
  /// upgraded at once when its tierMax is 1.
  virtual void Init(const UpgradeSO* settings);
  /// Further purchase: tier + 1, reported fully upgraded when it now equals tierMax (once, at
  /// equality: a purchase past tierMax reports nothing).
  virtual void Upgrade();
  /// Re-applies the upgrade to a new hull after a hull exchange; nothing here.
  virtual void RefreshUpgrade() {}
  /// Applies the tier-1 effect; run by Init.
  virtual void FirstAddEffect() = 0;
  /// Destroys the upgrade's own object (at the end of the frame).
  void Remove();

 protected:
  /// The player's current hull, or nullptr.
  static Spaceship* Ship();

 private:
  void ReportIfFull();

  const UpgradeSO* _settings = nullptr;
  int _tier = 1;
};
