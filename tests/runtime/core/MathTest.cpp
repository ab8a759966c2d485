// Rotations about an axis: the world's own axes take a shorter path, with the same figures.
// Turning towards a rotation gives the figures of the angle and blend it is made of.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/core/Math.h"

namespace {

bool SameBits(const Quat& a, const Quat& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The turn as the angle and the blend give it, one after the other.
Quat PlainRotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = mathf::Angle(from, to);
  if (angle == 0.0f) return to;
  return mathf::Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

TEST(AngleAxis, WorldAxesGiveTheNormalisedFiguresBitForBit) {
  const Vec3 axes[] = {mathf::UP, mathf::FORWARD, mathf::RIGHT, Vec3(-0.0f, 1, 0)};
  const float angles[] = {0.0f, -0.0f, 1e-7f, 12.345f, -45.0f, 90.0f, 179.99f, 359.0f, -720.5f};
  for (const Vec3& axis : axes)
    for (float a : angles)
      EXPECT_EQ(mathf::AngleAxis(a, axis), glm::angleAxis(a * mathf::DEG2RAD, glm::normalize(axis)))
          << a << " about (" << axis.x << ", " << axis.y << ", " << axis.z << ")";
}

TEST(AngleAxis, OtherAxesAreNormalisedFirst) {
  const Quat q = mathf::AngleAxis(90.0f, Vec3(0, 2, 0));
  EXPECT_EQ(q, mathf::AngleAxis(90.0f, mathf::UP));
  const Vec3 tilted(1, 1, 0);
  EXPECT_EQ(mathf::AngleAxis(30.0f, tilted),
            glm::angleAxis(30.0f * mathf::DEG2RAD, glm::normalize(tilted)));
}

TEST(RotateTowards, GivesTheAngleAndBlendFiguresBitForBit) {
  // Banks (about forward), headings, both hemispheres, rotations a hair apart, and the steps a
  // frame takes (a fraction of a degree) up to more than the whole turn.
  std::vector<Quat> rotations = {mathf::IDENTITY, -mathf::IDENTITY};
  for (float a : {-45.0f, -12.5f, -0.01f, 0.0f, 1e-4f, 0.3f, 7.0f, 44.99f, 45.0f})
    rotations.push_back(mathf::AngleAxis(a, mathf::FORWARD));
  for (float a : {0.0f, 89.0f, 179.0f, 181.0f, 270.0f, 359.9f})
    rotations.push_back(mathf::AngleAxis(a, mathf::UP));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 40; ++i)
    rotations.push_back(glm::normalize(Quat(unit(rng), unit(rng), unit(rng), unit(rng))));
  const float steps[] = {0.0f, 1e-3f, 0.5f, 3.0f, 6.0f, 90.0f, 400.0f};
  int turned = 0;
  for (const Quat& from : rotations)
    for (const Quat& to : rotations)
      for (float step : steps) {
        const Quat got = mathf::RotateTowards(from, to, step);
        const Quat want = PlainRotateTowards(from, to, step);
        EXPECT_TRUE(SameBits(got, want)) << step << " degrees";
        turned += !SameBits(got, to);
      }
  EXPECT_GT(turned, 1000);  // most cases stop part of the way, through the blend
}

}  // namespace
