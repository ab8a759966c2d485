// PilotBrain: how the --autoplay bot steers. Given one look at its surroundings (PilotSenses)
// it picks a heading: straight for a planet it means to land on, away from an enemy that is too
// close, in for one that is out of turret range, and around one that sits in range so that its
// fire goes behind; with nothing to fight it flies over pickups, and with nothing at all it
// wanders near home. The side it circles on flips now and then. Directions are in the play
// plane: x is world x, y is world z.
#pragma once

#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

/// One look: everything relative to the ship, world units.
struct PilotSenses {
  /// The ship's position and unit heading.
  Vec2 position{0};
  Vec2 forward{0, 1};
  /// Turret range of the hull flown.
  float range = 12;
  /// Enemies seen, the offset to the nearest, and the sum of unit vectors away from the close
  /// ones, each weighted by how close it is.
  int enemies = 0;
  Vec2 nearestEnemy{0};
  Vec2 threat{0};
  /// The nearest pickup seen, if any.
  bool pickup = false;
  Vec2 nearestPickup{0};
  /// The planet the bot means to land on, if any.
  bool planet = false;
  Vec2 toPlanet{0};
};

class PilotBrain {
 public:
  /// Distance band kept to the nearest enemy, as fractions of the turret range.
  float keepNear = 0.55f;
  float keepFar = 0.9f;
  /// Degrees off the straight line when closing in, and when pulling away.
  float approachAngle = 25;
  float fleeAngle = 50;
  /// Seconds between flips of the circling side: [min, max].
  Vec2 orbitFlip{4, 9};
  /// Weight of a pickup's pull while fighting (1: as strong as the fight).
  float pickupWeight = 0.6f;
  /// How strongly a close threat bends the way to a planet.
  float planetDodge = 0.8f;
  /// Distance from home past which the bot heads back.
  float leash = 400;

  /// Serialised: the fields above.
  void Describe(Fields& f);

  /// The unit heading to steer along now; `dt` advances the circling side's clock (game s).
  Vec2 Steer(const PilotSenses& senses, float dt);
  /// +1 or -1: the side it circles on.
  float orbit() const { return _orbit; }

 private:
  Vec2 Fight(const PilotSenses& s) const;
  Vec2 Wander(const PilotSenses& s) const;

  float _orbit = 1;
  float _flipIn = 0;
};
