#include "player/PilotBrain.h"

#include <cmath>

#include "runtime/core/Random.h"

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
  const float a = degrees * mathf::DEG2RAD;
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
Vec2 Unit(Vec2 v, Vec2 fallback) {
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : fallback;
}
}  // namespace

void PilotBrain::Describe(Fields& f) {
  f.Range("keepNear", keepNear, 0, 10);
  f.Range("keepFar", keepFar, 0, 10);
  f.Range("approachAngle", approachAngle, -90, 90);
  f.Range("fleeAngle", fleeAngle, -90, 90);
  f("orbitFlip", orbitFlip);
  f.Range("pickupWeight", pickupWeight, 0, 10);
  f.Range("planetDodge", planetDodge, 0, 10);
  f.Range("leash", leash, 1, 1e6);
}

Vec2 PilotBrain::Steer(const PilotSenses& s, float dt) {
  _flipIn -= dt;
  if (_flipIn <= 0) {
    // The draw is taken on a clock, not on what is seen, so a run's draws keep their order.
    _flipIn = Random::Range(orbitFlip.x, orbitFlip.y);
    if (Random::value() < 0.5f) _orbit = -_orbit;
  }
  if (s.planet) {
    Vec2 way = Unit(s.toPlanet, s.forward);
    if (s.enemies > 0)
      way += Unit(s.threat, Vec2(0)) * planetDodge * std::min(1.0f, glm::length(s.threat));
    return Unit(way, s.forward);
  }
  if (s.enemies > 0) {
    Vec2 way = Fight(s);
    const float d = glm::length(s.nearestEnemy);
    if (s.pickup && d > keepNear * s.range) way += Unit(s.nearestPickup, Vec2(0)) * pickupWeight;
    return Unit(way, s.forward);
  }
  if (s.pickup) return Unit(s.nearestPickup, s.forward);
  return Wander(s);
}

Vec2 PilotBrain::Fight(const PilotSenses& s) const {
  const float d = glm::length(s.nearestEnemy);
  const Vec2 to = Unit(s.nearestEnemy, s.forward);
  if (d < keepNear * s.range) {
    // Away from the crowd rather than from the nearest alone.
    const Vec2 away = Unit(s.threat, -to);
    return Rotate(away, _orbit * fleeAngle);
  }
  if (d > keepFar * s.range) return Rotate(to, _orbit * approachAngle);
  return Rotate(to, _orbit * 90);
}

Vec2 PilotBrain::Wander(const PilotSenses& s) const {
  if (glm::length(s.position) > leash) return Unit(-s.position, s.forward);
  // A slow turn keeps the ship sweeping new ground for enemies and planets.
  return Rotate(s.forward, _orbit * 20);
}
