// Rotations about an axis: the world's own axes take a shorter path, with the same figures.
#include <gtest/gtest.h>

#include "runtime/core/Math.h"

namespace {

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

}  // namespace
