// The bearing every enemy takes of the player: the library's arc tangent's figures, in the
// heading's range, on every side and along the axes.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/Bearing.h"

namespace {

// The bearing worked out in double precision, in [0, 360).
double Exact(double x, double z) {
  const double deg = std::atan2(x, z) * 180.0 / 3.14159265358979323846;
  return deg < 0 ? deg + 360.0 : deg;
}

TEST(BearingTest, MatchesTheArcTangentAllRoundAtEveryDistance) {
  double worst = 0;
  for (float length : {1e-4f, 0.5f, 7.0f, 180.0f, 5000.0f})
    for (int i = 0; i < 36000; ++i) {
      const double rad = i * (3.14159265358979323846 / 18000.0);
      const Vec3 v(static_cast<float>(std::sin(rad)) * length, 0,
                   static_cast<float>(std::cos(rad)) * length);
      const float got = BearingOf(v);
      ASSERT_GE(got, 0.0f);
      ASSERT_LT(got, 360.0f);
      double gap = std::fabs(got - Exact(v.x, v.z));
      gap = std::min(gap, 360.0 - gap);  // 359.99999 against 0
      worst = std::max(worst, gap);
    }
  EXPECT_LT(worst, 1e-4);
}

TEST(BearingTest, TheAxesAndSignedZerosGiveTheQuarters) {
  struct Case {
    Vec3 v;
    float yaw;
  };
  for (const Case& c : {Case{{0, 0, 1}, 0}, Case{{-0.0f, 0, 1}, 0}, Case{{1, 0, 0}, 90},
                        Case{{1, 0, -0.0f}, 90}, Case{{0, 0, -1}, 180}, Case{{-0.0f, 0, -1}, 180},
                        Case{{-1, 0, 0}, 270}, Case{{-1, 0, -0.0f}, 270}, Case{{3, 0, 3}, 45},
                        Case{{-2, 0, -2}, 225}, Case{{-1e-30f, 0, 1}, 0}})
    EXPECT_NEAR(BearingOf(c.v), c.yaw, 1e-4f) << c.v.x << ", " << c.v.z;
  EXPECT_TRUE(std::isnan(BearingOf(Vec3(NAN, 0, 1))));
  EXPECT_TRUE(std::isnan(BearingOf(Vec3(1, 0, NAN))));
}

}  // namespace
