// Shield: the barrier of a ship, raised one level per Barrier purchase. Each level shows one of
// its authored looks (rising order; levels past the last keep the last look); level -1 shows
// none. On creation the shield leaves the hull for the game controller's object, keeping its
// place, and spins endlessly; from then on it keeps to its hull's position and scale, and goes
// when its hull goes. What a look does against enemy fire is its own content: colliders without
// health on the player's layer stop the enemy shots that meet them.
#pragma once

#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Spaceship;

class Shield : public VTBehaviour {
  COMPONENT(Shield)

 public:
  /// Seconds per quarter turn of the endless spin.
  static constexpr float SPIN_TIME = 1.0f;

  /// One look per level, in rising order; authored.
  std::vector<Ref<GameObject>> shieldUpgrades;

  /// Serialised: shieldUpgrades (required).
  void Describe(Fields& f) override;
  /// Level -1; finds its hull, moves under the game controller keeping its world pose, hides
  /// every look and starts the spin.
  void OnCreate() override;
  /// Keeps to the hull's position and scale (times its authored scale); goes with the hull.
  void OnLateUpdate() override;

  /// One level up: every look hidden, then the look at min(level, count - 1) shown.
  void SetUpgrade();
  /// Level -1: every look hidden.
  void Remove();
  /// The current level, -1 for no shield.
  int level() const { return _level; }
  /// Index of the look shown, or -1.
  int shownLook() const;

 private:
  void HideAll();
  void Follow();

  int _level = -1;
  Ref<Spaceship> _ship;
  // The authored scale relative to the hull (bigger hulls carry a wider shield).
  Vec3 _baseScale{1};
};
