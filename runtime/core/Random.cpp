/*
 * Supplies two separate random streams, one for play and one for looks, each held by the current
 * Runtime or by a static fallback when there is none. InitState seeds both from one number, and
 * every draw goes through RandomState::Next.
 */
#include "runtime/core/Random.h"

#include "runtime/core/Runtime.h"

namespace {
// `k` must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

RandomState& State() {
  static RandomState fallback;
  Runtime* rt = Runtime::Current();
  return rt ? rt->random() : fallback;
}

RandomState& CosmeticState() {
  static RandomState fallback;
  Runtime* rt = Runtime::Current();
  return rt ? rt->cosmeticRandom() : fallback;
}
}  // namespace

void RandomState::Seed(uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over the whole state.
  for (uint32_t& word : s) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = static_cast<uint32_t>(z ^ (z >> 31));
  }
  // From an all-zero state Next would return zero forever.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

uint32_t RandomState::Next() {
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  // Taken before s[1] changes below; the order of these steps defines the sequence.
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float RandomState::Value() {
  // 24 bits over [0, 1] with both ends reachable.
  return static_cast<float>(Next() >> 8) / 16777215.0f;
}

void Random::InitState(uint64_t seed) {
  // Seeds whichever state is current at the time of the call.
  State().Seed(seed);
  CosmeticState().Seed(RandomState::CosmeticSeed(seed));
}
uint32_t Random::Next() {
  return State().Next();
}

float Random::value() {
  return State().Value();
}

float Random::Range(float a, float b) {
  return a + (b - a) * value();
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened first, so a range across the whole int span does not overflow.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Scales the draw by multiplying: for [10, 20), a draw of 0x80000000 gives 10 + 5 = 15. The
  // shifted product stays below span, so b is never returned.
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // Redrawing outside the disc keeps points uniform, but the number of draws used varies.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    float len = glm::length(p);
    // Too short a vector is redrawn, as dividing by a length near zero gives no reliable
    // direction.
    if (len > 1e-4f) return p / len;
  }
}

uint32_t CosmeticRandom::Next() {
  return CosmeticState().Next();
}

float CosmeticRandom::Range(float a, float b) {
  return a + (b - a) * CosmeticState().Value();
}

Vec2 CosmeticRandom::insideUnitCircle() {
  for (;;) {
    Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 CosmeticRandom::insideUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}
