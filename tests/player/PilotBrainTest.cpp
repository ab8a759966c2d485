// How the bot steers: straight for its planet, away from an enemy that is too close, in for one
// out of turret range, around one in range, over pickups when nothing is to be fought, and home
// past its leash; the side it circles on flips on its own clock.
#include <gtest/gtest.h>

#include <cmath>

#include "player/PilotBrain.h"
#include "runtime/core/Runtime.h"

namespace {

// Hands the bot's brain made-up senses and checks which way it steers, without flying a ship.
// Directions are compared by cosine, so the length of a steering vector does not matter. Most
// cases place one enemy at a multiple of the turret range and add a planet or pickup to see which
// pull wins. The circling side is random, so tests compare it with the brain's own orbit value or
// hold it still.
float Dot(Vec2 a, Vec2 b) {
  return glm::dot(glm::normalize(a), glm::normalize(b));
}
// Positive when b lies counterclockwise of a. Only the sign is used, so the inputs are not
// normalized.
float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

class PilotBrainTest : public ::testing::Test {
 protected:
  PilotBrainTest() {
    brain.orbitFlip = {1e6f, 1e6f};  // one draw of the side, then no flip
    senses.range = 12;
  }
  // Expects a unit direction and a distance above zero. The threat points away from the enemy and
  // grows as it nears: with range 12 it is 4 long at distance 3, but 0.5 at 24.
  PilotSenses Enemy(float distance, Vec2 dir = {1, 0}) {
    PilotSenses s = senses;
    s.enemies = 1;
    s.nearestEnemy = dir * distance;
    s.threat = -dir / distance * s.range;
    return s;
  }
  Runtime rt;
  PilotBrain brain;
  PilotSenses senses;
};

TEST_F(PilotBrainTest, APlanetToLandOnComesFirst) {
  PilotSenses s = senses;
  s.planet = true;
  s.toPlanet = {30, 40};
  s.pickup = true;
  // Lies off to the other side, so a pickup that still pulled would turn the steering away from
  // the planet.
  s.nearestPickup = {-5, 0};
  EXPECT_GT(Dot(brain.Steer(s, 0.1f), s.toPlanet), 0.999f);
  PilotSenses crowded = Enemy(3, {1, 0});
  crowded.planet = true;
  crowded.toPlanet = {30, 40};
  Vec2 way = brain.Steer(crowded, 0.1f);
  EXPECT_LT(Dot(way, crowded.toPlanet), 0.99f) << "a close enemy bends the way";
  EXPECT_GT(Dot(way, crowded.toPlanet), -0.2f) << "but the planet still pulls";
}

TEST_F(PilotBrainTest, ItKeepsTheNearestEnemyInTurretRangeAndCirclesIt) {
  const Vec2 dir{1, 0};
  // With range 12 the three enemies stand at 3.6, 24 and 8.4: too close, out of range and in
  // range.
  Vec2 tooClose = brain.Steer(Enemy(0.3f * senses.range), 0.1f);
  EXPECT_LT(Dot(tooClose, dir), -0.5f) << "pulls away from an enemy too close";
  Vec2 far = brain.Steer(Enemy(2 * senses.range), 0.1f);
  // The approach may be slanted by up to approachAngle; one degree more is allowed for rounding.
  EXPECT_GT(Dot(far, dir), std::cos((brain.approachAngle + 1) * mathf::DEG2RAD)) << "closes in";
  Vec2 around = brain.Steer(Enemy(0.7f * senses.range), 0.1f);
  EXPECT_NEAR(Dot(around, dir), 0, 0.01f) << "in range: across its line of fire";
  // The product is positive when the sign of the turn matches the side, so the check holds for
  // either side drawn.
  EXPECT_GT(Cross(dir, around) * brain.orbit(), 0) << "on its circling side";
}

TEST_F(PilotBrainTest, PickupsPullWhenSafeAndLeadWhenNothingIsThere) {
  PilotSenses s = senses;
  s.pickup = true;
  s.nearestPickup = {0, -9};
  EXPECT_GT(Dot(brain.Steer(s, 0.1f), s.nearestPickup), 0.999f);
  PilotSenses fight = Enemy(0.7f * senses.range);
  fight.pickup = true;
  fight.nearestPickup = {-9, 0};
  PilotSenses plain = Enemy(0.7f * senses.range);
  // Both fights are steered by the same brain on the same circling side, so the pickup is the only
  // difference between them.
  EXPECT_GT(Dot(brain.Steer(fight, 0.1f), fight.nearestPickup),
            Dot(brain.Steer(plain, 0.1f), fight.nearestPickup))
      << "in a fight a pickup bends the circle towards it";
}

TEST_F(PilotBrainTest, WithNothingAroundItSweepsAndPastItsLeashItHeadsHome) {
  PilotSenses s = senses;
  s.forward = {0, 1};
  Vec2 sweep = brain.Steer(s, 0.1f);
  EXPECT_GT(Dot(sweep, s.forward), 0.9f);
  EXPECT_LT(Dot(sweep, s.forward), 0.999f) << "a slow turn, not a straight line";
  s.position = {brain.leash * 1.2f, 0};
  // Home is the origin, so the way back is the negated position.
  EXPECT_GT(Dot(brain.Steer(s, 0.1f), -s.position), 0.999f);
}

TEST_F(PilotBrainTest, TheCirclingSideFlipsOnItsOwnClock) {
  brain.orbitFlip = {1, 1};
  int flips = 0;
  float side = brain.orbit();
  // 200 calls of 0.5 s make 100 s and so about 100 draws, of which some 50 should change the side.
  // The wide bounds of 20 and 80 leave room for chance. Draws are a second apart, so checking
  // after each half second misses none.
  for (int i = 0; i < 200; ++i) {
    brain.Steer(senses, 0.5f);
    if (brain.orbit() != side) ++flips, side = brain.orbit();
  }
  EXPECT_GT(flips, 20);
  EXPECT_LT(flips, 80) << "about one flip in two draws, one draw a second";
}

}  // namespace
