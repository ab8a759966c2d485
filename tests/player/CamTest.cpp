// The camera rig's framing per hull and its shakes, scaled by the player's screen-shake choice.
#include <gtest/gtest.h>

#include "foundation/Comfort.h"
#include "foundation/TimerManager.h"
#include "player/Cam.h"
#include "player/SpaceshipSO.h"
#include "runtime/camera/CameraDirector.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Runtime.h"

namespace {

// Checks the camera rig by calling it directly and reading back the values it writes to a follow
// camera and a camera noise component. Framing takes a hull's settings and either glides to the
// new distance or jumps there, while shakes set two noise gains and later clear the amplitude.
// Both play out over time, so the tests advance the runtime in fixed steps of 1/60 s between
// readings.
constexpr double STEP = 1.0 / 60;

class CamTest : public ::testing::Test {
 protected:
  // The Cam is added to an inactive object so that its vCam is set before activation. The closing
  // tick lets the new components start before a test uses them.
  void SetUp() override {
    Scene& s = rt.scene();
    s.CreateGameObject("Timers")->AddComponent<TimerManager>();
    GameObject* v = s.CreateGameObject("vcam");
    vcam = v->AddComponent<FollowCamera>();
    noise = v->AddComponent<CameraNoise>();
    GameObject* c = s.CreateGameObject("Cam");
    c->SetActive(false);
    cam = c->AddComponent<Cam>();
    cam->vCam = vcam;
    c->SetActive(true);
    near.camDistance = 30;
    near.lookaheadTime = 0.2f;
    far.camDistance = 60;
    far.lookaheadTime = 0.6f;
    Run(STEP);
  }
  // Adding 0.5 rounds to the nearest tick, so a quotient such as 5.9999 still gives 6. For example
  // 0.25 s is 15 ticks.
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / STEP + 0.5); i < n; ++i) rt.Tick(STEP);
  }
  Runtime rt;
  FollowCamera* vcam = nullptr;
  CameraNoise* noise = nullptr;
  Cam* cam = nullptr;
  SpaceshipSO near, far;
};

TEST_F(CamTest, DistanceGlidesOrJumpsAndLookAheadChangesAtOnce) {
  cam->SetupCam(near, 0);
  EXPECT_FLOAT_EQ(vcam->cameraDistance, 30);
  cam->SetupCam(far, 0.5f);
  EXPECT_FLOAT_EQ(vcam->lookaheadTime, 0.6f) << "look-ahead changes at once";
  Run(0.25);
  float halfway = vcam->cameraDistance;
  EXPECT_GT(halfway, 30);
  EXPECT_LT(halfway, 60);
  // A second glide starts from wherever the first had reached.
  cam->SetupCam(near, 0.5f);
  Run(STEP);
  // One tick into the new glide the distance may have moved by less than 2 units, so a restart
  // from a distant preset value would show as a leap.
  EXPECT_LT(std::fabs(vcam->cameraDistance - halfway), 2.0f);
  Run(0.6);
  EXPECT_FLOAT_EQ(vcam->cameraDistance, 30);
  // A jump during a glide stops the glide.
  cam->SetupCam(far, 0.5f);
  Run(0.1);
  cam->SetupCam(near, 0);
  // Outlasts the 0.4 s the stopped glide had left; had it kept running, the distance would end at
  // 60.
  Run(0.5);
  EXPECT_FLOAT_EQ(vcam->cameraDistance, 30);
}

TEST_F(CamTest, ANewShakeReplacesTheRunningOneAndEndsOnTime) {
  cam->Shake(0.1f, 2, 5);
  cam->Shake(0.2f, 20, 20);
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 20);
  EXPECT_FLOAT_EQ(noise->frequencyGain, 20);
  // At 0.15 s the first shake's 0.1 s has passed, so an end left over from it would already have
  // cleared the gain.
  Run(0.15);
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 20) << "the second call's duration holds";
  Run(0.1);
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 0);
  EXPECT_FLOAT_EQ(noise->frequencyGain, 20) << "the frequency gain stays";
  Time::SetTimeScale(0);
  cam->Shake(0.1f, 5, 10);
  Run(1.0);
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 5) << "a shake counts game time";
}

// The player's choice, as the services kit would report it.
Comfort::Shake g_shake = Comfort::Shake::Full;
// A plain function handed over by address, so it captures nothing and reads the choice from
// g_shake, which the test can change between shakes.
Comfort::Settings ChosenShake() {
  Comfort::Settings s;
  s.shake = g_shake;
  return s;
}

// The game's shakes: a hit on the player's hull, a hull's death, a planet's blast.
struct ShakeCall {
  float time, amplitude, frequence;
};
constexpr ShakeCall GAME_SHAKES[] = {{0.1f, 2, 5}, {0.1f, 5, 10}, {0.2f, 20, 20}};

TEST_F(CamTest, TheShakeChoiceScalesTheAmplitudeOfEveryShakeAndNothingElse) {
  // The old source is kept and put back at the end, because the setting outlives this test.
  Comfort::Source previous = Comfort::SetSource(&ChosenShake);
  for (const ShakeCall& call : GAME_SHAKES) {
    for (auto [shake, share] :
         {std::pair{Comfort::Shake::Full, 1.0f}, std::pair{Comfort::Shake::Reduced, 0.5f},
          std::pair{Comfort::Shake::Off, 0.0f}}) {
      g_shake = shake;
      cam->Shake(call.time, call.amplitude, call.frequence);
      EXPECT_FLOAT_EQ(noise->amplitudeGain, call.amplitude * share) << call.amplitude;
      EXPECT_FLOAT_EQ(noise->frequencyGain, call.frequence) << "the frequency is the caller's";
      // Three ticks beyond the shake's length, so the next combination starts from rest. A full
      // blast gives amplitude 20, a reduced one 10 and a switched-off one 0.
      Run(call.time + 0.05);
      EXPECT_FLOAT_EQ(noise->amplitudeGain, 0) << "it ends on time";
    }
  }
  Comfort::SetSource(previous);
}

}  // namespace
