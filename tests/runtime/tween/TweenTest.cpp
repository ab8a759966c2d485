// Value tweens: timing, eases, delays, relative and from modes, loops, time scale, callbacks,
// kills, targets, handles and pooling.
#include <gtest/gtest.h>

#include <vector>

#include "TweenTestKit.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Log.h"

namespace {

using TweenTest = TweenFixture;

TEST_F(TweenTest, LinearTweenIsHalfwayAtHalfTimeAndEndsOnTheEndValue) {
  float v = 0;
  int completes = 0;
  Tween t = FloatTween(v, 10, 1).OnComplete([&] { ++completes; });
  Run(2);
  EXPECT_FLOAT_EQ(v, 5);
  EXPECT_TRUE(t.IsActive());
  Run(2);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_FALSE(t.IsActive()) << "a finished tween reads as inactive";
  Run(2);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, SixtyHertzFramesReachHalfAtThirtyFrames) {
  float v = 0;
  Tween t = FloatTween(v, 1, 1);
  Run(30, 1.0 / 60);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  Run(30, 1.0 / 60);
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCanBeChanged) {
  float a = 0, b = 0;
  FloatTween(a, 1, 1, Ease::Unset);
  Run(2);
  EXPECT_FLOAT_EQ(a, 0.75f);
  rt.Get<TweenManager>()->defaultEase = Ease::InQuad;
  FloatTween(b, 1, 1, Ease::Unset);
  Run(2);
  EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenTest, FlashOfTwoStepsPeaksAtHalfTimeAndEndsOnTheStartValue) {
  // The hull's level-up pulse: relative +0.5 on the scale, flash of two steps.
  GameObject* go = Make();
  go->transform().SetLocalScale(Vec3(2));
  Tween t = Tweens::Scale(go->transform(), Vec3(0.5f), 1).SetRelative().SetEase(Ease::Flash, 2);
  Run(1);
  EXPECT_FLOAT_EQ(go->transform().localScale().x, 2.25f);
  Run(1);
  EXPECT_FLOAT_EQ(go->transform().localScale().y, 2.5f) << "peak at half time";
  Run(2);
  EXPECT_FLOAT_EQ(go->transform().localScale().z, 2) << "back on the start value";
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  float v = 0;
  int starts = 0;
  FloatTween(v, 10, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
  Run(1);
  v = 4;  // changed during the delay: the tween starts from here
  Run(1);
  EXPECT_FLOAT_EQ(v, 4);
  EXPECT_EQ(starts, 1);
  Run(2);
  EXPECT_FLOAT_EQ(v, 7);
  Run(2);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, RelativeAddsToTheStartAndFromRunsBackToTheCurrentValue) {
  float rel = 3, from = 3;
  FloatTween(rel, 2, 1).SetRelative();
  FloatTween(from, 10, 1).From();
  EXPECT_FLOAT_EQ(from, 10) << "From jumps to the given value at once";
  Run(2);
  EXPECT_FLOAT_EQ(rel, 4);
  EXPECT_FLOAT_EQ(from, 6.5f);
  Run(2);
  EXPECT_FLOAT_EQ(rel, 5);
  EXPECT_FLOAT_EQ(from, 3);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncremental) {
  struct Case {
    LoopType type;
    float at1_5, at2_5, end;  // a 0→10 linear tween of 1 s, three cycles
  };
  const Case cases[] = {
      {LoopType::Restart, 5, 5, 10},
      {LoopType::Yoyo, 5, 5, 10},
      {LoopType::Incremental, 15, 25, 30},
  };
  for (const Case& c : cases) {
    Runtime local;
    float v = 0;
    int completes = 0;
    Tween t = FloatTween(v, 10, 1).SetLoops(3, c.type).OnComplete([&] { ++completes; });
    for (int i = 0; i < 6; ++i) local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.at1_5) << static_cast<int>(c.type);
    if (c.type == LoopType::Yoyo) {
      local.Tick(0.25);
      EXPECT_FLOAT_EQ(v, 2.5f) << "the second cycle plays backwards";
      local.Tick(0.25);
    } else {
      local.Tick(0.25);
      local.Tick(0.25);
    }
    EXPECT_EQ(t.CompletedLoops(), 2);
    local.Tick(0.25);
    local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.at2_5) << static_cast<int>(c.type);
    for (int i = 0; i < 2; ++i) local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.end) << static_cast<int>(c.type);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completes, 1) << "OnComplete runs after the last cycle only";
  }
}

TEST_F(TweenTest, IncrementalEndlessRotationAddsItsTurnEachCycle) {
  // The planets' spin: a quarter turn a second about y, forever.
  GameObject* go = Make();
  Tween t = Tweens::LocalRotate(go->transform(), Vec3(0, 90, 0), 1, RotateMode::FastBeyond360)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Incremental);
  const float expected[] = {22.5f, 45,     67.5f, 90,     112.5f, 135,    157.5f, 180,   202.5f,
                            225,   247.5f, 270,   292.5f, 315,    337.5f, 360,    382.5f};
  for (float yaw : expected) {
    rt.Tick(0.25);
    EXPECT_LT(mathf::Angle(go->transform().localRotation(), mathf::Euler(0, yaw, 0)), 0.01f)
        << "expected yaw " << yaw;
  }
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.CompletedLoops(), 4);
  t.Complete();
  EXPECT_TRUE(t.IsActive()) << "an endless tween has no end to complete to";
}

TEST_F(TweenTest, RealTimeTweenRunsWhileTheTimeScaleIsZeroScaledOneWaits) {
  float real = 0, scaled = 0;
  FloatTween(real, 1, 1).SetUpdate(true);
  FloatTween(scaled, 1, 1);
  Time::SetTimeScale(0);
  Run(2);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_FLOAT_EQ(scaled, 0);
  Time::SetTimeScale(2);
  Run(1);
  EXPECT_FLOAT_EQ(real, 0.75f);
  EXPECT_FLOAT_EQ(scaled, 0.5f) << "scaled tweens follow the game clock";
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsTheCallbackOnce) {
  float v = 0;
  int completes = 0, kills = 0, updates = 0;
  Tween t = FloatTween(v, 10, 1)
                .SetDelay(2)
                .OnComplete([&] { ++completes; })
                .OnKill([&] { ++kills; })
                .OnUpdate([&] { ++updates; });
  Run(1);
  t.Kill(true);
  EXPECT_FLOAT_EQ(v, 10) << "even during its delay";
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(updates, 1);
  t.Kill(true);
  t.Complete();
  Run(8);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillWithoutCompletionStopsWhereItStands) {
  float v = 0;
  int completes = 0, kills = 0;
  Tween t = FloatTween(v, 10, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Run(1);
  t.Kill();
  Run(4);
  EXPECT_FLOAT_EQ(v, 2.5f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int completes = 0;
  Tweens::Move(a->transform(), Vec3(4, 0, 0), 1).OnComplete([&] { ++completes; });
  Tweens::Scale(a->transform(), 3, 1).OnComplete([&] { ++completes; });
  Tween other = Tweens::Move(b->transform(), Vec3(4, 0, 0), 1).SetEase(Ease::Linear);
  Run(1);
  EXPECT_TRUE(Tweens::IsTweening(&a->transform()));
  EXPECT_EQ(Tweens::Kill(&a->transform(), true), 2);
  EXPECT_EQ(a->transform().position(), Vec3(4, 0, 0));
  EXPECT_EQ(a->transform().localScale(), Vec3(3));
  EXPECT_EQ(completes, 2);
  EXPECT_FALSE(Tweens::IsTweening(&a->transform()));
  EXPECT_TRUE(other.IsActive());
  EXPECT_EQ(Tweens::Kill(&b->transform()), 1);
  Run(2);
  EXPECT_FLOAT_EQ(b->transform().position().x, 1) << "killed without completion: stays put";
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, TweenOfADestroyedTargetStopsWithoutTouchingIt) {
  GameObject* go = Make();
  float v = 0;
  int writes = 0, kills = 0, completes = 0;
  Tween t = Tween::To([&] { return v; },
                      [&](float x) {
                        v = x;
                        ++writes;
                      },
                      10.0f, 1.0f)
                .SetTarget(go)
                .OnKill([&] { ++kills; })
                .OnComplete([&] { ++completes; });
  Tween move = Tweens::Move(go->transform(), Vec3(5), 1);
  Run(1);
  Destroy(go);
  Run(1);  // the object lives until the end of this frame
  const int writesBefore = writes;
  Run(4);
  EXPECT_EQ(writes, writesBefore);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, PausedTweenHoldsAndPlayResumes) {
  float v = 0;
  Tween t = FloatTween(v, 1, 1);
  Run(1);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  Run(4);
  EXPECT_FLOAT_EQ(v, 0.25f);
  t.Play();
  Run(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensAndNewOnesWaitForTheNextFrame) {
  float a = 0, b = 0;
  Tween chained;
  FloatTween(a, 1, 0.5f).OnComplete([&] { chained = FloatTween(b, 1, 0.5f); });
  Run(2);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_TRUE(chained.IsActive());
  EXPECT_FLOAT_EQ(b, 0) << "made during the pass: first advances next frame";
  Run(1);
  EXPECT_FLOAT_EQ(b, 0.5f);
  float c = 0;
  Tween self;
  self = FloatTween(c, 1, 1).OnUpdate([&] {
    if (c >= 0.5f) self.Kill(true);
  });
  Run(2);
  EXPECT_FLOAT_EQ(c, 1) << "completing itself from its own update";
  EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, StaleHandlesNeverReachTheTweenThatReusedTheirSlot) {
  float a = 0, b = 0;
  Tween old = FloatTween(a, 1, 0.25f);
  Run(1);
  ASSERT_FALSE(old.IsActive());
  Tween fresh = FloatTween(b, 1, 1);
  old.Kill();
  old.Pause();
  EXPECT_TRUE(fresh.IsPlaying());
  Run(1);
  EXPECT_FLOAT_EQ(b, 0.25f);
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  empty.SetEase(Ease::Linear).Kill(true);  // does nothing
}

TEST_F(TweenTest, HandleFromAnEarlierRuntimeIsInactive) {
  float v = 0;
  Tween t;
  {
    Runtime first;
    t = FloatTween(v, 1, 1);
    EXPECT_TRUE(t.IsActive());
  }
  Runtime second;
  float w = 0;
  Tween now = FloatTween(w, 1, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(now.IsActive());
}

TEST_F(TweenTest, WarmPoolStopsGrowing) {
  float values[40] = {};
  auto wave = [&] {
    for (float& v : values) FloatTween(v, 1, 0.25f).OnComplete([&v] { v += 1; });
    Run(2);
  };
  wave();
  const size_t warm = rt.Get<TweenManager>()->Capacity();
  for (int i = 0; i < 20; ++i) wave();
  EXPECT_EQ(rt.Get<TweenManager>()->Capacity(), warm);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_FLOAT_EQ(values[7], 2);
}

TEST_F(TweenTest, TransformHelpersAnimateTheirProperty) {
  GameObject* parent = Make("parent");
  GameObject* child = rt.scene().CreateGameObject("child", &parent->transform());
  parent->transform().SetPosition(Vec3(10, 0, 0));
  Transform& t = child->transform();
  Tweens::LocalMove(t, Vec3(0, 0, 4), 1).SetEase(Ease::Linear);
  Tweens::Scale(t, 3, 1).SetEase(Ease::Linear);
  Tweens::LocalRotateQuaternion(t, mathf::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
  Run(2);
  EXPECT_NEAR(t.position().x, 10, 1e-5f);
  EXPECT_NEAR(t.localPosition().z, 2, 1e-5f);
  EXPECT_NEAR(t.localScale().y, 2, 1e-5f);
  EXPECT_LT(mathf::Angle(t.localRotation(), mathf::Euler(0, 45, 0)), 0.01f);
  Tweens::Move(parent->transform(), Vec3(0), 0.5f).SetEase(Ease::Linear);
  Run(1);
  EXPECT_NEAR(parent->transform().position().x, 5, 1e-5f);
}

TEST_F(TweenTest, FastRotationTakesTheShortWayRound) {
  GameObject* go = Make();
  go->transform().SetEulerAngles(Vec3(0, 350, 0));
  Tweens::Rotate(go->transform(), Vec3(0, 30, 0), 1).SetEase(Ease::Linear);
  Run(1);
  EXPECT_LT(mathf::Angle(go->transform().rotation(), mathf::Euler(0, 0, 0)), 0.01f)
      << "350 → 30 turns +40 through 0, not -320";
  Run(3);
  EXPECT_LT(mathf::Angle(go->transform().rotation(), mathf::Euler(0, 30, 0)), 0.01f);
  Tweens::LocalRotate(go->transform(), Vec3(0, 200, 0), 1, RotateMode::LocalAxisAdd)
      .SetEase(Ease::Linear);
  Run(2);
  EXPECT_LT(mathf::Angle(go->transform().rotation(), mathf::Euler(0, 130, 0)), 0.01f)
      << "adding 200 turns the long way when asked";
}

TEST_F(TweenTest, ColourVectorAndSnappedTweens) {
  Color c = Color::Black();
  Vec2 p(0);
  Vec3 q(0);
  Tween::To([&] { return c; }, [&](Color x) { c = x; }, Color(1, 0.5f, 0, 0), 1)
      .SetEase(Ease::Linear);
  Tween::To([&] { return p; }, [&](Vec2 x) { p = x; }, Vec2(2, -4), 1).SetEase(Ease::Linear);
  Tween::To([&] { return q; }, [&](Vec3 x) { q = x; }, Vec3(3, 3, 3), 1)
      .SetEase(Ease::Linear)
      .SetSnapping();
  Run(2);
  EXPECT_EQ(c, Color(0.5f, 0.25f, 0, 0.5f));
  EXPECT_EQ(p, Vec2(1, -2));
  EXPECT_EQ(q, Vec3(2)) << "1.5 snaps to a whole number";
}

TEST_F(TweenTest, CurveEaseFollowsTheAuthoredCurve) {
  Curve curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
  float v = 0;
  Tween::To([&] { return v; }, [&](float x) { v = x; }, 8.0f, 2.0f).SetEase(curve);
  Run(2);
  EXPECT_FLOAT_EQ(v, 4) << "a quarter through, the curve's flat-tangent key midpoint";
  Run(2);
  EXPECT_FLOAT_EQ(v, 8);
}

TEST_F(TweenTest, ZeroDurationTweenEndsOnTheFirstUpdate) {
  float v = 0;
  int completes = 0;
  FloatTween(v, 3, 0).OnComplete([&] { ++completes; });
  Run(1);
  EXPECT_FLOAT_EQ(v, 3);
  EXPECT_EQ(completes, 1);
}

}  // namespace
