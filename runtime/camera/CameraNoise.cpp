/*
 * Produces smooth pseudo-random offsets for position and rotation from a seed and an accumulated
 * noise time. Advance moves that time on, and the two offset getters sample it without changing
 * it, so repeated reads between advances agree. Six channels are used, three for each offset.
 */
#include "runtime/camera/CameraNoise.h"

#include <cmath>

#include "runtime/core/Random.h"

REGISTER_COMPONENT(CameraNoise, 0);

namespace {

/// Gradient in [-1, 1] at lattice point `i` of channel `channel`.
float Gradient(uint32_t seed, int64_t i, uint32_t channel) {
  uint32_t x = seed ^ static_cast<uint32_t>(i) * 0x9E3779B9u ^ channel * 0x85EBCA6Bu ^
               static_cast<uint32_t>(i >> 32) * 0xC2B2AE35u;
  // Shifts and multiplications spread each input bit, so neighbouring lattice points get unrelated
  // gradients.
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  // The top 24 bits fit a float exactly, giving values from -1 to just under 1.
  return static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

/// One-dimensional Perlin noise, smooth, in about [-1, 1], 0 at every lattice point.
float Perlin(uint32_t seed, double x, uint32_t channel) {
  const double cell = std::floor(x);
  const auto i = static_cast<int64_t>(cell);
  // The cell is subtracted in double before narrowing, so the fraction stays precise as noise time
  // grows.
  const auto f = static_cast<float>(x - cell);
  const float fade = f * f * f * (f * (f * 6 - 15) + 10);
  const float a = Gradient(seed, i, channel) * f;
  const float b = Gradient(seed, i + 1, channel) * (f - 1);
  // Midway between gradients 1 and -1, a and b are both 0.5, and doubling gives the peak of 1.
  return 2 * (a + (b - a) * fade);
}

}  // namespace

void CameraNoise::Describe(Fields& f) {
  f("amplitudeGain", amplitudeGain);
  f("frequencyGain", frequencyGain);
  f("positionAmplitude", positionAmplitude);
  f("rotationAmplitude", rotationAmplitude);
  f("frequency", frequency);
  f("seed", seed);
}

void CameraNoise::OnCreate() {
  // Setting the low bit rules out drawing 0, which stands for no seed chosen.
  if (seed == 0) seed = static_cast<int>(CosmeticRandom::Next() | 1u);
}

void CameraNoise::Advance(float dt) {
  // Summing steps means a changed frequency alters the speed from here on without making the noise
  // jump.
  _time += static_cast<double>(dt) * frequency * frequencyGain;
}

Vec3 CameraNoise::Channels(int first) const {
  // Two octaves per channel; the second, faster one roughens the motion.
  const auto s = static_cast<uint32_t>(seed);
  Vec3 v;
  for (int k = 0; k < 3; ++k) {
    const auto c = static_cast<uint32_t>(first + k);
    v[k] =
        (Perlin(s, _time + 0.37 * c, c) + 0.5f * Perlin(s, _time * 2.13 + 0.71 * c, c + 16)) / 1.5f;
  }
  return v;
}

Vec3 CameraNoise::positionOffset() const {
  if (amplitudeGain == 0) return Vec3(0);
  return Channels(0) * positionAmplitude * amplitudeGain;
}

Vec3 CameraNoise::rotationOffset() const {
  if (amplitudeGain == 0) return Vec3(0);
  return Channels(3) * rotationAmplitude * amplitudeGain;
}
