// Coroutines, time and random draws.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runtime/core/Runtime.h"

namespace {

// Drives a Runtime by hand, one Tick per frame, and checks when coroutines resume, when they end
// with their owner, and how fixed steps and random draws behave. A routine runs inside
// StartCoroutine up to its first wait and goes on from there in later ticks. Waiter's routines
// share the counter steps, so a test can read their progress from one number after a tick. Tick
// lengths are picked so that the frame in which a wait ends can be counted out.
class Waiter : public Component {
  COMPONENT(Waiter)

 public:
  int steps = 0;
  Coroutine Scaled(float s) {
    co_await WaitForSeconds{s};
    ++steps;
  }
  Coroutine Real(float s) {
    co_await WaitForSecondsRealtime{s};
    ++steps;
  }
  // The count rises before the wait, so the start call itself gives 1 and each later frame adds
  // one.
  Coroutine Frames() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
};

}  // namespace

REGISTER_COMPONENT(Waiter, 0);

namespace {

struct CoroutineTest : ::testing::Test {
  Runtime rt;
  Waiter* Make() { return rt.scene().CreateGameObject("w")->AddComponent<Waiter>(); }
};

TEST_F(CoroutineTest, ScaledWaitStopsAtTimeScaleZeroRealWaitDoesNot) {
  Waiter* w = Make();
  w->StartCoroutine(w->Scaled(1));
  w->StartCoroutine(w->Real(1));
  EXPECT_EQ(w->steps, 0) << "nothing runs inside the start call past the first wait";
  Time::SetTimeScale(0);
  // Steps of 0.25 add up exactly in binary: three give 0.75 s, short of the wait, and the fourth
  // lands on 1.
  for (int i = 0; i < 3; ++i) rt.Tick(0.25);
  EXPECT_EQ(w->steps, 0);
  rt.Tick(0.25);
  EXPECT_EQ(w->steps, 1) << "the real-time wait ends after one real second";
  for (int i = 0; i < 40; ++i) rt.Tick(0.25);
  EXPECT_EQ(w->steps, 1);
  Time::SetTimeScale(2);
  rt.Tick(0.25);
  EXPECT_EQ(w->steps, 1);
  rt.Tick(0.25);
  EXPECT_EQ(w->steps, 2) << "at scale 2, one game second is half a real second";
}

TEST_F(CoroutineTest, DeactivatingOrDisablingEndsTheRoutines) {
  Waiter* a = Make();
  Waiter* b = Make();
  a->StartCoroutine(a->Frames());
  b->StartCoroutine(b->Frames());
  rt.Tick(0.1);
  EXPECT_EQ(a->steps, 2);
  // Off and on again with no tick between: a later walk finds both owners active, so the switch
  // itself has to be what ends the routines.
  a->gameObject().SetActive(false);
  b->SetEnabled(false);
  a->gameObject().SetActive(true);
  b->SetEnabled(true);
  for (int i = 0; i < 3; ++i) rt.Tick(0.1);
  EXPECT_EQ(a->steps, 2);
  EXPECT_EQ(b->steps, 2);
  // Ids run on across owners: the routines of a and b took 1 and 2.
  EXPECT_EQ(a->StartCoroutine(a->Scaled(1)), 3u) << "a restarted routine gets a new id";
}

TEST_F(CoroutineTest, DestroyedOwnerEndsItsRoutine) {
  Waiter* w = Make();
  w->StartCoroutine(w->Frames());
  Destroy(&w->gameObject());
  for (int i = 0; i < 3; ++i) rt.Tick(0.1);  // must not touch the freed component
  SUCCEED();
}

TEST_F(CoroutineTest, RoutineEndedByALaterOneIsFreedInTheSameFrame) {
  // Lives in the frame of an endless loop, so only the freeing of that frame can raise the count.
  struct Guard {
    int* freed;
    ~Guard() { ++*freed; }
  };
  struct Held {
    static Coroutine Run(int* freed) {
      Guard g{freed};
      for (;;) co_await NextFrame{};
    }
    // Its first resume ends the routines of `other`, visited earlier in the same walk.
    static Coroutine Ends(Waiter* other, Scene* remover) {
      // Without this wait the ending would happen inside StartCoroutine, before any walk.
      co_await NextFrame{};
      if (remover)
        remover->DestroyImmediate(&other->gameObject());
      else
        other->SetEnabled(false);
      for (;;) co_await NextFrame{};
    }
  };
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "owner removed" : "owner disabled");
    int freed = 0;
    Waiter* a = Make();
    Waiter* b = Make();
    a->StartCoroutine(Held::Run(&freed));
    b->StartCoroutine(Held::Ends(a, remove ? &rt.scene() : nullptr));
    EXPECT_EQ(freed, 0);
    rt.Tick(0.1);  // a's routine goes on, then b's ends it
    EXPECT_EQ(freed, 1) << "the ended routine's frame goes in the walk that ended it";
    // In the pass that only disables a, a stays in the scene; b goes in both passes, and its
    // endless routine with it.
    Destroy(&b->gameObject());
    rt.Tick(0.1);
  }
}

TEST_F(CoroutineTest, AStopCountsForLaterRoutinesOfTheWalkAndNotForANewOwnerInTheSameStorage) {
  struct Stopper {
    static Coroutine Run(Waiter* other) {
      co_await NextFrame{};
      other->SetEnabled(false);
    }
  };
  // Listed first, the stopper's routine disables `a` before the walk reaches a's routine.
  Waiter* stopper = Make();
  Waiter* a = Make();
  stopper->StartCoroutine(Stopper::Run(a));
  a->StartCoroutine(a->Frames());
  rt.Tick(0.1);
  EXPECT_EQ(a->steps, 1) << "only its first step, inside the start call";
  // An owner removed, and a new one made in its storage (the free block is taken again) starts
  // a routine before the next walk: the old routine ends, the new one goes on.
  Waiter* old = Make();
  old->StartCoroutine(old->Frames());
  rt.Tick(0.1);
  // Immediate removal frees the block at once, so fresh can stand at old's address; an address
  // alone cannot tell the two owners apart.
  rt.scene().DestroyImmediate(&old->gameObject());
  Waiter* fresh = Make();
  fresh->StartCoroutine(fresh->Frames());
  rt.Tick(0.1);
  EXPECT_EQ(fresh->steps, 2) << "its own two steps; the old routine's would have been a third";
  rt.Tick(0.1);
  EXPECT_EQ(fresh->steps, 3);
}

TEST_F(CoroutineTest, FixedStepsFollowScaledTime) {
  struct Counter : Waiter {
    int fixed = 0;
    void OnFixedUpdate() override { ++fixed; }
  };
  auto* c = rt.scene().CreateGameObject("c")->AddComponent<Counter>();
  // One physics step a frame, the first frame included, although the component only starts in it.
  for (int i = 0; i < 60; ++i) rt.Tick(1.0 / 60);
  EXPECT_EQ(c->fixed, 60) << "start steps run before the first physics step of a frame";
  Time::SetTimeScale(0);
  for (int i = 0; i < 60; ++i) rt.Tick(1.0 / 60);
  EXPECT_EQ(c->fixed, 60);
}

TEST(Random, DrawsStayInTheirBoundsAndRepeatFromASeed) {
  Runtime rt;
  Random::InitState(42);
  std::set<int> ints;
  // Each starts at the opposite end, so the draws pull them apart. Among 20,000 even draws the
  // odds of none below 0.001 are about e^-20, and the fixed seed gives the same outcome on each
  // run.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    int n = Random::Range(0, 3);
    ints.insert(n);
    float f = Random::Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
    float v = Random::value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f);
    ASSERT_LE(glm::length(Random::insideUnitCircle()), 1.0f);
  }
  EXPECT_EQ(ints, (std::set<int>{0, 1, 2})) << "the upper end of an int range is excluded";
  // Equal bounds leave nothing to pick from, and the bound itself comes back.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  Random::InitState(9);
  uint32_t a = Random::Next();
  Random::InitState(9);
  EXPECT_EQ(Random::Next(), a);
}

TEST(Random, LooksOnlyDrawsLeaveTheGameSequenceAlone) {
  Runtime rt;
  Random::InitState(7);
  std::vector<uint32_t> plain;
  for (int i = 0; i < 8; ++i) plain.push_back(Random::Next());
  Random::InitState(7);
  std::vector<uint32_t> mixed;
  for (int i = 0; i < 8; ++i) {
    // A burst of particles and a shake between two game draws.
    for (int k = 0; k < 5; ++k) CosmeticRandom::insideUnitCircle();
    CosmeticRandom::Next();
    mixed.push_back(Random::Next());
  }
  EXPECT_EQ(mixed, plain);
  // One InitState call restarts both sequences, so a cosmetic draw can be compared across two
  // seedings.
  Random::InitState(7);
  const uint32_t looks = CosmeticRandom::Next();
  Random::InitState(7);
  EXPECT_EQ(CosmeticRandom::Next(), looks) << "the looks repeat from the seed too";
  EXPECT_LE(glm::length(CosmeticRandom::insideUnitSphere()), 1.0f);
}

}  // namespace

namespace {

class StartsInUpdate : public Waiter {
 public:
  bool started = false;
  void OnUpdate() override {
    // The flag keeps it to one routine, so a count of 1 means that this very wait ended.
    if (!started) StartCoroutine(Scaled(0));
    started = true;
  }
};

TEST_F(CoroutineTest, RoutineStartedInUpdateWaitsForALaterFrame) {
  auto* w = rt.scene().CreateGameObject("u")->AddComponent<StartsInUpdate>();
  rt.Tick(0.1);
  EXPECT_EQ(w->steps, 0) << "a zero wait never ends in the frame it began";
  rt.Tick(0.1);
  EXPECT_EQ(w->steps, 1);
}

}  // namespace
