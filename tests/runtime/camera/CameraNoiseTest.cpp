// Noise: still at gain 0, bounded and smooth when shaking, faster with the frequency gain, and
// repeatable from its seed.
#include <gtest/gtest.h>

#include <vector>

#include "CameraRigKit.h"

namespace {

using CameraNoiseTest = CameraRigFixture;

TEST_F(CameraNoiseTest, ZeroAmplitudeGainKeepsTheViewStill) {
  Transform& ship = MakeTarget();
  FollowCamera* f = MakeFollow(&ship);
  CameraNoise* noise = f->gameObject().AddComponent<CameraNoise>();
  noise->frequencyGain = 20;
  for (int i = 0; i < 30; ++i) {
    rt.Tick(1.0 / 60);
    ASSERT_EQ(cam->transform().position(), f->transform().position());
    ASSERT_EQ(cam->transform().rotation(), f->viewRotation());
  }
}

TEST_F(CameraNoiseTest, ShakeStaysWithinTheGainedAmplitudeAndStopsAtZero) {
  Transform& ship = MakeTarget();
  FollowCamera* f = MakeFollow(&ship);
  CameraNoise* noise = f->gameObject().AddComponent<CameraNoise>();
  noise->amplitudeGain = 20;
  noise->frequencyGain = 20;
  float largest = 0, largestTurn = 0;
  for (int i = 0; i < 120; ++i) {
    rt.Tick(1.0 / 60);
    const Vec3 off =
        glm::inverse(f->viewRotation()) * (cam->transform().position() - f->transform().position());
    for (int k = 0; k < 3; ++k)
      ASSERT_LE(std::fabs(off[k]), noise->positionAmplitude[k] * 20 * 1.01f) << k;
    largest = std::max(largest, glm::length(off));
    largestTurn =
        std::max(largestTurn, mathf::Angle(cam->transform().rotation(), f->viewRotation()));
  }
  EXPECT_GT(largest, 0.5f) << "a gain of 20 on 0.1 units moves the view visibly";
  EXPECT_GT(largestTurn, 0.5f);
  EXPECT_LT(largestTurn, 8);
  noise->amplitudeGain = 0;
  rt.Tick(1.0 / 60);
  EXPECT_EQ(cam->transform().position(), f->transform().position());
}

/// Offsets of a noise with `seed` over 30 frames at `frequencyGain`.
std::vector<Vec3> Trace(int seed, float frequencyGain) {
  Runtime rt;
  GameObject* go = rt.scene().CreateGameObject("vcam");
  CameraNoise* n = go->AddComponent<CameraNoise>();
  n->seed = seed;
  n->amplitudeGain = 1;
  n->frequencyGain = frequencyGain;
  std::vector<Vec3> out;
  for (int i = 0; i < 30; ++i) {
    n->Advance(1.0f / 60);
    out.push_back(n->positionOffset());
  }
  return out;
}

TEST_F(CameraNoiseTest, SameSeedRepeatsAndFrequencyGainSpeedsItUp) {
  EXPECT_EQ(Trace(5, 1), Trace(5, 1));
  EXPECT_NE(Trace(5, 1), Trace(6, 1));
  // Twice the frequency gain covers the same noise in half the frames.
  std::vector<Vec3> slow = Trace(5, 2), fast = Trace(5, 4);
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(glm::distance(fast[i], slow[2 * i + 1]), 0, 1e-5f) << i;
  // Smooth: neighbouring frames stay close at a moderate frequency.
  for (int i = 1; i < 30; ++i) EXPECT_LT(glm::distance(slow[i], slow[i - 1]), 0.05f);
}

}  // namespace
