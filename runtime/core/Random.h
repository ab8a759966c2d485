// Random: the one seedable generator behind every draw, so runs and tests repeat from a seed.
#pragma once

#include <cstdint>

#include "runtime/core/Math.h"

class Random {
 public:
  /// Restarts the generator from `seed`.
  static void InitState(uint64_t seed);
  /// Uniform float in [a, b], both ends included.
  static float Range(float a, float b);
  /// Uniform integer in [a, b), the upper end excluded; a when b <= a.
  static int Range(int a, int b);
  /// Uniform float in [0, 1], both ends included.
  static float value();
  /// Uniform point inside the unit disc.
  static Vec2 insideUnitCircle();
  /// Uniform point inside the unit ball.
  static Vec3 insideUnitSphere();
  /// Uniform point on the unit sphere.
  static Vec3 onUnitSphere();
  /// Next raw 32-bit value.
  static uint32_t Next();
};

/// Draws for looks only (particles, shake noise). They come from a stream of their own, seeded
/// with the game's, so adding or changing an effect never changes what a seeded run plays.
class CosmeticRandom {
 public:
  /// Uniform float in [a, b], both ends included.
  static float Range(float a, float b);
  /// Uniform point inside the unit disc.
  static Vec2 insideUnitCircle();
  /// Uniform point inside the unit ball.
  static Vec3 insideUnitSphere();
  /// Next raw 32-bit value.
  static uint32_t Next();
};

/// The generator's state (xoshiro128**), owned by the runtime.
struct RandomState {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};
  void Seed(uint64_t seed);
  uint32_t Next();
  /// Uniform float in [0, 1], both ends included.
  float Value();
  /// The seed the looks-only stream takes for a game seed.
  static uint64_t CosmeticSeed(uint64_t seed) { return seed ^ 0xC2B2AE3D27D4EB4Full; }
};
