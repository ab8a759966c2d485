// CombatEvents: the one place where every fight event is announced for feedback that is not
// drawn by the event's own code — sound and haptics subscribe here. Each raise carries the
// world position of the event. Listeners are cleared by every new Runtime.
#pragma once

#include "foundation/Action.h"
#include "runtime/core/Math.h"

class CombatEvents {
 public:
  /// A turret fired a volley (muzzle position).
  static Action<Vec3>& onShot();
  /// A hit landed and was not critical (target position, damage dealt).
  static Action<Vec3, float>& onHit();
  /// A critical hit landed (target position, damage dealt).
  static Action<Vec3, float>& onCriticalHit();
  /// A ship died and left its wreck (where it died).
  static Action<Vec3>& onDeath();
  /// The player's ship (or an effect it set) hit something for `damage` (after its stats).
  static Action<float>& onPlayerDealt();
  /// The player's ship was hit for `damage` (after its defence).
  static Action<float>& onPlayerTaken();
};
