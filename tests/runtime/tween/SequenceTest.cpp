// Sequences: timeline layout (append, join, insert, intervals, callbacks), loops, completion,
// nesting and the guards against changing a running timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestKit.h"
#include "runtime/core/Log.h"

namespace {

using SequenceTest = TweenFixture;

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbackTiming) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> events;
  TweenSequence s = Tweens::Sequence()
                        .Append(FloatTween(a, 1, 1))                       // 0 .. 1
                        .Join(FloatTween(b, 1, 0.5f))                      // 0 .. 0.5
                        .AppendInterval(0.5f)                              // 1 .. 1.5
                        .AppendCallback([&] { events.push_back("end"); })  // 1.5
                        .Insert(0.25f, FloatTween(c, 1, 0.5f))             // 0.25 .. 0.75
                        .InsertCallback(0.5f, [&] { events.push_back("half"); });
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  struct Step {
    float a, b, c;
    size_t events;
  };
  const Step steps[] = {{0.25f, 0.5f, 0, 0}, {0.5f, 1, 0.5f, 1}, {0.75f, 1, 1, 1},
                        {1, 1, 1, 1},        {1, 1, 1, 1},       {1, 1, 1, 2}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    rt.Tick(0.25);
    EXPECT_FLOAT_EQ(a, steps[i].a) << "frame " << i;
    EXPECT_FLOAT_EQ(b, steps[i].b) << "frame " << i;
    EXPECT_FLOAT_EQ(c, steps[i].c) << "frame " << i;
    EXPECT_EQ(events.size(), steps[i].events) << "frame " << i;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"half", "end"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PrependIntervalAndPrependMoveEverythingLater) {
  float a = 0, b = 0;
  TweenSequence s = Tweens::Sequence()
                        .Append(FloatTween(a, 1, 0.5f))
                        .PrependInterval(0.25f)
                        .Prepend(FloatTween(b, 1, 0.25f).SetDelay(0.25f));
  EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
  Run(2);
  EXPECT_FLOAT_EQ(b, 1) << "the prepended tween, delay included, runs first";
  EXPECT_FLOAT_EQ(a, 0);
  Run(2);
  EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(SequenceTest, PlanetCollapseTimeline) {
  // Wait 0.4 s, grow +0.25 twice over 0.1 s each, shrink to 0 in 0.5 s, then finish: 1.1 s.
  GameObject* model = Make();
  int done = 0;
  Transform& t = model->transform();
  TweenSequence s = Tweens::Sequence()
                        .AppendInterval(0.4f)
                        .Append(Tweens::Scale(t, Vec3(0.25f), 0.1f).SetRelative())
                        .Append(Tweens::Scale(t, Vec3(0.25f), 0.1f).SetRelative())
                        .Append(Tweens::Scale(t, 0, 0.5f).SetEase(Ease::InBack))
                        .AppendCallback([&] { ++done; });
  EXPECT_NEAR(s.Duration(), 1.1f, 1e-6f);
  Run(24, 0.025);  // 0.6 s: both growth steps done
  EXPECT_NEAR(t.localScale().x, 1.5f, 1e-4f);
  Run(8, 0.025);  // 0.8 s: backing up before the collapse
  EXPECT_GT(t.localScale().x, 1.5f);
  Run(12, 0.025);  // 1.1 s
  EXPECT_NEAR(t.localScale().x, 0, 1e-4f);
  EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, RestartLoopsRewindEveryChildYoyoPlaysBack) {
  struct Case {
    LoopType type;
    float at1_5, at2_5, end;
  };
  // Two appended tweens on one value: 0 → 1 over 1 s, then 1 → 2 over 1 s; two cycles of 2 s.
  const Case cases[] = {{LoopType::Restart, 1.5f, 0.5f, 2}, {LoopType::Yoyo, 1.5f, 1.5f, 0}};
  for (const Case& c : cases) {
    Runtime local;
    float v = 0;
    int calls = 0;
    TweenSequence s = Tweens::Sequence()
                          .Append(FloatTween(v, 1, 1))
                          .AppendCallback([&] { ++calls; })
                          .Append(FloatTween(v, 2, 1))
                          .SetLoops(2, c.type);
    for (int i = 0; i < 6; ++i) local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.at1_5);
    for (int i = 0; i < 4; ++i) local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.at2_5);
    for (int i = 0; i < 6; ++i) local.Tick(0.25);
    EXPECT_FLOAT_EQ(v, c.end);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(calls, 2) << "the middle callback is crossed once per cycle";
  }
}

TEST_F(SequenceTest, EndlessSequenceKeepsCycling) {
  float v = 0;
  int calls = 0;
  TweenSequence s = Tweens::Sequence()
                        .Append(FloatTween(v, 1, 0.5f))
                        .AppendCallback([&] { ++calls; })
                        .SetLoops(-1);
  Run(10);  // 2.5 s: five cycles
  EXPECT_EQ(calls, 5);
  EXPECT_FLOAT_EQ(v, 1);
  Run(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_TRUE(s.IsActive());
  s.Kill();
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillWithCompletionRunsTheRestOfTheTimeline) {
  float a = 0, b = 0;
  int childDone = 0, callbacks = 0, seqDone = 0;
  TweenSequence s = Tweens::Sequence()
                        .Append(FloatTween(a, 1, 1).OnComplete([&] { ++childDone; }))
                        .AppendCallback([&] { ++callbacks; })
                        .Append(FloatTween(b, 1, 1).OnComplete([&] { ++childDone; }))
                        .OnComplete([&] { ++seqDone; });
  Run(1);
  s.Kill(true);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_EQ(childDone, 2);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(seqDone, 1);
  Run(4);
  EXPECT_EQ(seqDone, 1);
}

TEST_F(SequenceTest, NestedSequencePlaysOnItsParentsClock) {
  float a = 0, b = 0;
  TweenSequence inner = Tweens::Sequence().Append(FloatTween(a, 1, 0.5f)).SetLoops(2);
  TweenSequence outer = Tweens::Sequence()
                            .AppendInterval(0.5f)
                            .Append(inner)
                            .Append(FloatTween(b, 1, 0.5f))
                            .SetUpdate(true);
  EXPECT_FLOAT_EQ(outer.Duration(), 2);
  Time::SetTimeScale(0);  // the outer runs in real time, and its children with it
  Run(3);
  EXPECT_FLOAT_EQ(a, 0.5f);
  Run(2);
  EXPECT_FLOAT_EQ(a, 0.5f) << "second cycle of the inner loop";
  Run(3);
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, ChildWhoseTargetDiesIsSkippedTheRestPlays) {
  GameObject* doomed = Make("doomed");
  float after = 0;
  Tweens::Sequence()
      .Append(Tweens::Move(doomed->transform(), Vec3(5), 1))
      .Append(FloatTween(after, 1, 0.5f));
  Run(1);
  Destroy(doomed);
  Run(6);
  EXPECT_FLOAT_EQ(after, 1);
}

TEST_F(SequenceTest, RunningTimelineAndStartedTweensCannotBeChanged) {
  LogCapture log;
  float a = 0, b = 0;
  Tween running = FloatTween(a, 1, 1);
  TweenSequence s = Tweens::Sequence().AppendInterval(1);
  Run(1);
  s.Append(FloatTween(b, 1, 1));
  Tweens::Sequence().Append(running);
  EXPECT_EQ(log.Count("already started"), 2);
  EXPECT_FLOAT_EQ(s.Duration(), 1);
  Run(1);
  EXPECT_FLOAT_EQ(a, 0.5f) << "the refused tween keeps running on its own";
  TweenSequence child = Tweens::Sequence().Append(FloatTween(b, 1, 1));
  Tweens::Sequence().Append(child);
  child.Kill();
  EXPECT_EQ(log.Count("cannot be killed on its own"), 1);
  EXPECT_TRUE(child.IsActive());
}

}  // namespace
