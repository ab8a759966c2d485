// Ease curves: end points, known midpoints, overshoots and the flash triangle wave.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/core/Curve.h"
#include "runtime/tween/Ease.h"

namespace {

struct EasePoint {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KnownPointsOfEachEase) {
  const EasePoint cases[] = {
      {Ease::Linear, 0.3f, 0.3f},           {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},         {Ease::Unset, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::OutCubic, 0.5f, 0.875f},       {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InCubic, 0.5f, 0.125f},
  };
  for (const EasePoint& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryEaseButEvenFlashRunsFromZeroToOne) {
  const Ease all[] = {Ease::Linear,   Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                      Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                      Ease::OutSine,  Ease::InOutSine, Ease::InBack,     Ease::OutBack,
                      Ease::InOutBack};
  for (Ease e : all) {
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5f) << EaseName(e);
  }
}

TEST(EaseTest, BackEasesLeaveTheRangeOnTheirSide) {
  float lowest = 1, highest = 0;
  for (int i = 0; i <= 100; ++i) {
    lowest = std::min(lowest, EaseValue(Ease::InBack, i / 100.0f));
    highest = std::max(highest, EaseValue(Ease::OutBack, i / 100.0f));
  }
  EXPECT_NEAR(lowest, -0.1f, 0.005f) << "in-back swings about 10% below the start";
  EXPECT_NEAR(highest, 1.1f, 0.005f) << "out-back overshoots the end by about 10%";
  EXPECT_LT(EaseValue(Ease::OutBack, 0.5f, 3.0f), 2.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.5f, 3.0f), EaseValue(Ease::OutBack, 0.5f))
      << "a larger overshoot swings further";
}

TEST(EaseTest, FlashIsATriangleWaveOfNSegments) {
  struct FlashPoint {
    float steps, t, expected;
  };
  const FlashPoint cases[] = {
      {2, 0, 0},       {2, 0.25f, 0.5f}, {2, 0.5f, 1},      {2, 0.75f, 0.5f}, {2, 1, 0},
      {1, 0.4f, 0.4f}, {1, 1, 1},        {3, 1 / 3.0f, 1},  {3, 2 / 3.0f, 0}, {3, 1, 1},
      {4, 0.25f, 1},   {4, 0.5f, 0},     {4, 0.625f, 0.5f}, {4, 1, 0},
  };
  for (const FlashPoint& c : cases)
    EXPECT_NEAR(EaseValue(Ease::Flash, c.t, c.steps), c.expected, 1e-5f)
        << c.steps << " steps at " << c.t;
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.5f), 1, 1e-6f) << "two steps unless told otherwise";
}

TEST(EaseTest, CurveEaseStretchesTimeOverTheCurve) {
  // A curve authored over 2 seconds: normalised 0.5 reads the curve at 1 s.
  Curve c = Curve::Linear(0, 0, 2, 1);
  EXPECT_NEAR(EaseCurve(c, 0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(EaseCurve(c, 1), 1, 1e-5f);
}

}  // namespace
