// Shakes and punches: bounded, returning to rest, fading, and repeatable from the seed.
#include <gtest/gtest.h>

#include <vector>

#include "TweenTestKit.h"
#include "runtime/core/Random.h"

namespace {

using ShakeTest = TweenFixture;

/// Positions of a shake of 1 s sampled every 1/60 s, in a fresh runtime seeded with `seed`.
std::vector<Vec3> ShakePath(uint64_t seed, float randomness = 90) {
  RuntimeOptions o;
  o.seed = seed;
  Runtime rt(o);
  GameObject* go = rt.scene().CreateGameObject("label");
  go->transform().SetPosition(Vec3(100, 50, 0));
  Tweens::ShakePosition(go->transform(), 1, Vec3(35, 35, 0), 20, randomness);
  std::vector<Vec3> path;
  for (int i = 0; i < 60; ++i) {
    rt.Tick(1.0 / 60);
    path.push_back(go->transform().position() - Vec3(100, 50, 0));
  }
  return path;
}

TEST_F(ShakeTest, ShakeStaysWithinStrengthAndEndsWhereItStarted) {
  std::vector<Vec3> path = ShakePath(7);
  float largest = 0;
  for (const Vec3& p : path) {
    EXPECT_LE(std::fabs(p.x), 35.001f);
    EXPECT_LE(std::fabs(p.y), 35.001f);
    EXPECT_EQ(p.z, 0) << "no strength on z: the shake stays in the x–y plane";
    largest = std::max(largest, glm::length(p));
  }
  EXPECT_GT(largest, 20) << "the first swings go close to full strength";
  EXPECT_NEAR(glm::length(path.back()), 0, 1e-3f);
}

TEST_F(ShakeTest, FadeOutShrinksTheSwings) {
  std::vector<Vec3> path = ShakePath(3);
  float early = 0, late = 0;
  for (int i = 0; i < 15; ++i) early = std::max(early, glm::length(path[i]));
  for (int i = 45; i < 60; ++i) late = std::max(late, glm::length(path[i]));
  EXPECT_LT(late, early * 0.5f);
}

TEST_F(ShakeTest, SameSeedSamePathOtherSeedOtherPath) {
  std::vector<Vec3> a = ShakePath(11), b = ShakePath(11), c = ShakePath(12);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ShakeTest, SuccessiveSwingsGoToOppositeSidesWithoutRandomness) {
  // Without randomness the waypoints alternate exactly: 20 swings a second, sampled at the
  // first two waypoints (1/20 s and 2/20 s).
  GameObject* go = Make();
  Tweens::ShakePosition(go->transform(), 1, Vec3(10, 10, 0), 20, 0, false, false);
  Run(1, 1.0 / 20);
  Vec3 first = go->transform().position();
  Run(1, 1.0 / 20);
  Vec3 second = go->transform().position();
  EXPECT_NEAR(glm::length(first), 10, 1e-3f);
  EXPECT_NEAR(glm::dot(first, second) / 100, -1, 1e-3f);
}

TEST_F(ShakeTest, PunchGoesOutBackPastRestAndSettles) {
  GameObject* go = Make();
  // Four segments in 1 s: out to +punch, back past rest by elasticity·swing, ..., rest.
  Tween t = Tweens::PunchScale(go->transform(), Vec3(0.4f), 1, 4, 0.5f);
  const float expected[] = {1.4f, 1 - 0.5f * 0.4f * (2 / 3.0f), 1 + 0.4f / 3, 1};
  for (float e : expected) {
    Run(1);
    EXPECT_NEAR(go->transform().localScale().x, e, 1e-5f);
  }
  EXPECT_FALSE(t.IsActive());
}

TEST_F(ShakeTest, ShakeUnderAFlashEaseRunsOutAndBackAlongItsPath) {
  GameObject* go = Make();
  Tweens::ShakePosition(go->transform(), 1, 10).SetEase(Ease::Flash, 2);
  Run(1);
  Vec3 quarter = go->transform().position();
  Run(2);
  Vec3 threeQuarters = go->transform().position();
  EXPECT_GT(glm::length(quarter), 0.1f);
  EXPECT_NEAR(glm::distance(quarter, threeQuarters), 0, 1e-4f) << "same path point both ways";
  Run(1);
  EXPECT_NEAR(glm::length(go->transform().position()), 0, 1e-4f);
}

}  // namespace
