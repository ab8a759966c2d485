#include "runtime/tween/TweenShake.h"

#include <algorithm>
#include <cmath>

namespace {

/// Uniform float in [0, 1) from a seed, an index and a channel: the same inputs give the same
/// value, so a shake replays exactly from the seed it drew from Random.
float Hash01(uint32_t seed, uint32_t i, uint32_t channel) {
  uint32_t x = seed ^ (i * 0x9E3779B9u) ^ (channel * 0x85EBCA6Bu);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

Vec3 ShakeWaypoint(const TweenShakeSettings& s, int i, int segments) {
  if (i < 0 || i >= segments - 1) return Vec3(0);
  // Each waypoint sits roughly opposite the previous one in the x–y plane, turned by up to
  // `randomness` degrees; z gets an independent draw.
  float base = Hash01(s.seed, 0, 7) * 360.0f;
  float jitter = (Hash01(s.seed, i, 1) * 2 - 1) * s.randomness;
  float a = (base + 180.0f * static_cast<float>(i) + jitter) * mathf::DEG2RAD;
  Vec3 dir(std::cos(a), std::sin(a), Hash01(s.seed, i, 2) * 2 - 1);
  float fade = s.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(segments - 1) : 1;
  return s.strength * dir * fade;
}

Vec3 PunchWaypoint(const TweenShakeSettings& s, int i, int segments) {
  if (i < 0 || i >= segments - 1) return Vec3(0);
  float swing = 1 - static_cast<float>(i) / static_cast<float>(segments - 1);
  float side = i % 2 == 0 ? 1 : -std::clamp(s.elasticity, 0.0f, 1.0f);
  return s.strength * (swing * side);
}

template <class W>
Vec3 AlongPath(const TweenShakeSettings& s, int segments, float p, W waypoint) {
  float x = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(segments);
  int k = std::min(static_cast<int>(x), segments - 1);
  float f = x - static_cast<float>(k);
  Vec3 a = waypoint(s, k - 1, segments);
  Vec3 b = waypoint(s, k, segments);
  return a + (b - a) * f;
}

}  // namespace

int ShakeSegments(int vibrato, float duration) {
  return std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
}

Vec3 ShakeOffset(const TweenShakeSettings& s, int segments, float p) {
  return AlongPath(s, segments, p, ShakeWaypoint);
}

Vec3 PunchOffset(const TweenShakeSettings& s, int segments, float p) {
  return AlongPath(s, segments, p, PunchWaypoint);
}
