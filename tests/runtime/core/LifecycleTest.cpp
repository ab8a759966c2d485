// Object lifecycle: creation and start order, activation, destruction and handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

namespace {

// Records each hook call of the probe components as a line of text and compares the lines, in
// order, with what creation, activation, ticks and removal should produce. The list is global, so
// SetUp empties it before each test, and tests empty it again midway to look only at what follows.
// Handles (Ref) are checked alongside, since they must read as none once their object is gone.
// Later tests let components leave or park their update hook while the walk over those hooks is
// under way.
std::vector<std::string> g_calls;

class Probe : public Component {
 public:
  std::string tag;
  void OnCreate() override { g_calls.push_back("create " + tag); }
  void OnEnable() override { g_calls.push_back("enable " + tag); }
  void OnStart() override { g_calls.push_back("start " + tag); }
  void OnUpdate() override { g_calls.push_back("update " + tag); }
  void OnDisable() override { g_calls.push_back("disable " + tag); }
  void OnDestroy() override { g_calls.push_back("destroy " + tag); }
};

class Early : public Probe {
  COMPONENT(Early)
};
class Late : public Probe {
  COMPONENT(Late)
};
class Plain : public Probe {
  COMPONENT(Plain)
};

}  // namespace

// The lower number goes first: Early, then Plain, then Late, whatever the order of adding.
REGISTER_COMPONENT(Early, -5);
REGISTER_COMPONENT(Late, 3);
REGISTER_COMPONENT(Plain, 0);

namespace {

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  // The tag is set only once the component exists, so a hook that ran inside AddComponent would
  // record an empty one. The tests that compare "create" lines add to inactive objects for that
  // reason.
  template <class T>
  T* Add(GameObject* go, const std::string& tag) {
    T* c = go->AddComponent<T>();
    c->tag = tag;
    return c;
  }
  Runtime rt;
};

TEST_F(LifecycleTest, BatchCreatesInPriorityOrderBeforeAnyStart) {
  // Build inactive, then activate: one batch.
  GameObject* root = rt.scene().CreateGameObject("root");
  root->SetActive(false);
  GameObject* child = rt.scene().CreateGameObject("child", &root->transform());
  // Added in the reverse of the expected order and spread over parent and child, so neither adding
  // order nor depth can produce the right result by chance.
  Add<Late>(root, "late");
  Add<Plain>(child, "plain");
  Add<Early>(child, "early");
  EXPECT_TRUE(g_calls.empty());
  // Create and enable come in pairs, component by component, but no start runs until the whole
  // batch has been created and enabled.
  root->SetActive(true);
  rt.Tick(1.0 / 60);
  std::vector<std::string> expected = {"create early", "enable early", "create plain",
                                       "enable plain", "create late",  "enable late",
                                       "start early",  "start plain",  "start late",
                                       "update early", "update plain", "update late"};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(LifecycleTest, DestroyedObjectReadsAsNoneAtEndOfFrameWithChildren) {
  GameObject* parent = rt.scene().CreateGameObject("parent");
  GameObject* child = rt.scene().CreateGameObject("child", &parent->transform());
  Ref<GameObject> p(parent), c(child);
  Ref<Plain> comp(Add<Plain>(child, "c"));
  rt.Tick(1.0 / 60);
  // Only the parent is named; the child and its component must go with it in the same tick.
  Destroy(parent);
  EXPECT_TRUE(p);  // still there until the frame ends
  rt.Tick(1.0 / 60);
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_TRUE(comp == nullptr);
  EXPECT_EQ(rt.scene().objectCount(), 0u);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "destroy c"), g_calls.end());
}

TEST_F(LifecycleTest, SpareStorageGivenBackLeavesLiveObjectsAndLaterOnesWorking) {
  GameObject* stays = rt.scene().CreateGameObject("stays");
  Ref<Plain> staying(Add<Plain>(stays, "stays"));
  GameObject* goes = rt.scene().CreateGameObject("goes");
  Add<Plain>(goes, "goes");
  rt.scene().ReserveShells(50);
  rt.Tick(1.0 / 60);
  Destroy(goes);
  rt.Tick(1.0 / 60);
  // Fifty reserved shells plus the one left by the removed object. Both objects were made before
  // the reserve, so they used none of it.
  EXPECT_GE(rt.scene().shellCount(), 51u);

  rt.GiveBackSpareStorage();
  EXPECT_EQ(rt.scene().shellCount(), 0u);
  ASSERT_TRUE(staying);
  EXPECT_EQ(staying->tag, "stays");
  g_calls.clear();
  GameObject* later = rt.scene().CreateGameObject("later");
  Add<Plain>(later, "later");
  rt.Tick(1.0 / 60);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "update later"), g_calls.end());
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "update stays"), g_calls.end());
  Destroy(later);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(rt.scene().shellCount(), 1u) << "removed objects are recycled again";
}

TEST_F(LifecycleTest, StaleHandleStaysNoneWhenSlotIsReused) {
  GameObject* a = rt.scene().CreateGameObject("a");
  Ref<GameObject> ra(a);
  // Removal at once, with no tick, leaves the slot free for b, and the old handle must not start
  // to read as b.
  rt.scene().DestroyImmediate(a);
  GameObject* b = rt.scene().CreateGameObject("b");
  EXPECT_FALSE(ra);
  EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
  GameObject* a = rt.scene().CreateGameObject("a");
  Ref<GameObject> ra(a);
  Destroy(a, 0.5f);
  Time::SetTimeScale(0);
  // Ten real seconds pass here without moving the wait, because no game time does.
  for (int i = 0; i < 100; ++i) rt.Tick(0.1);
  EXPECT_TRUE(ra);
  Time::SetTimeScale(1);
  // Four ticks reach 0.4 s of game time, short of 0.5; the fifth one below completes the wait.
  for (int i = 0; i < 4; ++i) rt.Tick(0.1);
  EXPECT_TRUE(ra);
  rt.Tick(0.1);
  EXPECT_FALSE(ra);
}

TEST_F(LifecycleTest, DelayedRemovalsDueTogetherGoInTheOrderAskedAndTheOthersKeepWaiting) {
  // Waits of 0.75, 0.25, 0.75, (one removed at once), 0.25, 0.75 s asked in turn.
  std::vector<Ref<GameObject>> objects;
  // Multiples of 0.25 are exact in binary, so objects with equal waits fall due in the same tick,
  // with no rounding to split them.
  const float waits[] = {0.75f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f};
  for (int i = 0; i < 6; ++i) {
    GameObject* go = rt.scene().CreateGameObject("o");
    Add<Plain>(go, std::to_string(i));
    objects.emplace_back(go);
    Destroy(go, waits[i]);
  }
  rt.scene().DestroyImmediate(objects[3].Get());
  // Returns the destroy lines since the last call and empties the whole list, so each check sees
  // only its own tick. The test rfind(..., 0) == 0 means "begins with".
  auto destroyed = [] {
    std::vector<std::string> out;
    for (const std::string& call : g_calls)
      if (call.rfind("destroy", 0) == 0) out.push_back(call);
    g_calls.clear();
    return out;
  };
  // Throws away the line left by the immediate removal of object 3.
  destroyed();
  rt.Tick(0.25);
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"destroy 1", "destroy 4"}));
  // At 0.5 s only object 3 would have been due. It is gone already, so its pending removal must
  // pass without effect.
  rt.Tick(0.25);
  EXPECT_TRUE(destroyed().empty());
  rt.Tick(0.25);
  EXPECT_EQ(destroyed(), (std::vector<std::string>{"destroy 0", "destroy 2", "destroy 5"}));
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndStopsUpdates) {
  GameObject* root = rt.scene().CreateGameObject("root");
  GameObject* child = rt.scene().CreateGameObject("child", &root->transform());
  Add<Plain>(child, "c");
  rt.Tick(0.1);
  g_calls.clear();
  root->SetActive(false);
  rt.Tick(0.1);
  EXPECT_EQ(g_calls, std::vector<std::string>{"disable c"});
  // The child's own flag is untouched; it is inactive only through its parent, which is why
  // activating the root alone brings it back.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  g_calls.clear();
  root->SetActive(true);
  rt.Tick(0.1);
  // No second create or start: those belong to the first activation.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enable c", "update c"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivation) {
  GameObject* go = rt.scene().CreateGameObject("go");
  go->SetActive(false);
  Add<Plain>(go, "p");
  rt.Tick(0.1);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  // Checked before any tick, so both hooks must run inside SetActive itself.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"create p", "enable p"}));
}

TEST_F(LifecycleTest, QuitRunsQuitHooksThenDestroys) {
  struct Quitter : Plain {
    void OnApplicationQuit() override { g_calls.push_back("quit"); }
  };
  GameObject* go = rt.scene().CreateGameObject("go");
  go->AddComponent<Quitter>()->tag = "q";
  rt.Tick(0.1);
  g_calls.clear();
  // No tick follows, so the removal has to be complete when Quit returns; the quit hook comes
  // while the component is still enabled.
  rt.Quit();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"quit", "disable q", "destroy q"}));
}

TEST_F(LifecycleTest, LeftHookIsPassedByForGoodWhileTheOthersKeepTheirOrder) {
  struct Leaver : Plain {
    void OnUpdate() override {
      Plain::OnUpdate();
      LeaveHooks(HOOK_UPDATE);  // inside the walk itself
    }
  };
  GameObject* go = rt.scene().CreateGameObject("go");
  Add<Plain>(go, "a");
  auto* b = go->AddComponent<Leaver>();
  b->tag = "b";
  Add<Plain>(go, "c");
  rt.Tick(0.1);
  rt.Tick(0.1);
  // For a parked hook this would list it again, as the next test shows; a hook that was left must
  // stay out.
  b->SetEnabled(false);
  b->SetEnabled(true);
  rt.Tick(0.1);
  std::vector<std::string> updates;
  for (const std::string& call : g_calls)
    if (call.rfind("update", 0) == 0) updates.push_back(call);
  EXPECT_EQ(updates, (std::vector<std::string>{"update a", "update b", "update c", "update a",
                                               "update c", "update a", "update c"}));
  EXPECT_EQ(g_calls.back(), "update c");
}

TEST_F(LifecycleTest, ParkedHookIsPassedByUntilWokenAndAWakeInsideTheWalkRunsItWhereItStands) {
  // Parks after every update; a waker before it in the walk wakes it for the same frame, one
  // after it only for the next, as if it had never left its place.
  struct Parker : Plain {
    void OnUpdate() override {
      Plain::OnUpdate();
      ParkHooks(HOOK_UPDATE);
    }
    void Wake() { WakeHooks(HOOK_UPDATE); }
  };
  struct Waker : Plain {
    Parker* target = nullptr;
    bool wake = false;
    void OnUpdate() override {
      Plain::OnUpdate();
      if (wake && target) target->Wake();
    }
  };
  // Equal priorities, so the walk follows the order of adding: w1, p, w2.
  GameObject* go = rt.scene().CreateGameObject("go");
  auto* before = go->AddComponent<Waker>();
  before->tag = "w1";
  auto* p = go->AddComponent<Parker>();
  p->tag = "p";
  auto* after = go->AddComponent<Waker>();
  after->tag = "w2";
  before->target = after->target = p;
  auto updates = [] {
    std::vector<std::string> out;
    for (const std::string& call : g_calls)
      if (call.rfind("update", 0) == 0) out.push_back(call);
    g_calls.clear();
    return out;
  };
  rt.Tick(0.1);  // first update, then parked
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update p", "update w2"}));
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update w2"}));
  // w1 stands before p, so the walk has yet to reach p when the wake comes, and p runs in this
  // same frame.
  before->wake = true;
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update p", "update w2"}));
  before->wake = false;
  // w2 stands after p, so this walk has already passed it. The wake is kept and p runs in the next
  // tick, even though the flag is cleared before then.
  after->wake = true;
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update w2"}));
  after->wake = false;
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update p", "update w2"}));
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update w2"}));
  // Disabled while parked: enabled again, it is listed awake.
  p->SetEnabled(false);
  p->SetEnabled(true);
  g_calls.clear();
  rt.Tick(0.1);
  EXPECT_EQ(updates(), (std::vector<std::string>{"update w1", "update p", "update w2"}));
}

TEST_F(LifecycleTest, TimedParkWakesInTheFirstWalkItsOwnTestWouldPassAndLapsesOnAnyOtherChange) {
  // Two timers make the same test; one parks between firings. They fire in the same frames,
  // and the parked one is visited only then (or when woken, disabled or parked otherwise).
  struct Timer : Plain {
    bool parks = false;
    bool untimed = false;  // the next park is a plain one
    float last = 0;
    // Counts updates whether or not they fire, which is what tells the parked timer from the plain
    // one.
    int visits = 0;
    std::vector<uint64_t> fired;
    void OnUpdate() override {
      ++visits;
      // Fires when exactly 0.25 s have passed, too. With ticks of 0.1 s it fires at 0.3, 0.6, 0.9
      // and 1.2 s.
      if (!(Time::time() - last < 0.25f)) {
        last = Time::time();
        fired.push_back(Time::frameCount());
      }
      if (parks && untimed) ParkHooks(HOOK_UPDATE);
      // Measured from the last firing and not from now, so an early wake followed by a new park
      // keeps the same due moment.
      if (parks && !untimed) ParkHooksFor(HOOK_UPDATE, last, 0.25f);
    }
    void Wake() { WakeHooks(HOOK_UPDATE); }
  };
  GameObject* go = rt.scene().CreateGameObject("go");
  auto* plain = go->AddComponent<Timer>();
  auto* parked = go->AddComponent<Timer>();
  parked->parks = true;
  for (int i = 0; i < 12; ++i) rt.Tick(0.1);
  EXPECT_EQ(parked->fired, plain->fired);
  ASSERT_EQ(plain->fired.size(), 4u);
  EXPECT_EQ(parked->visits, 5) << "its first update, then only the frames it fires in";
  // Woken early, it makes its own test, fires not, and parks again for the same moment.
  parked->Wake();
  // Visits go from 5 to 8: the wake at 1.3 s, which fires nothing, then the firings at 1.5 and 1.8
  // s.
  for (int i = 0; i < 6; ++i) rt.Tick(0.1);
  EXPECT_EQ(parked->fired, plain->fired);
  EXPECT_EQ(parked->visits, 8);
  // Disabled and enabled while parked: listed awake, and the old timed park lapses.
  parked->SetEnabled(false);
  parked->SetEnabled(true);
  rt.Tick(0.1);
  EXPECT_EQ(parked->visits, 9);
  // Parked plainly after a timed park: no timed wake any more, only WakeHooks.
  parked->untimed = true;
  parked->Wake();
  rt.Tick(0.1);
  const int visits = parked->visits;
  // The dropped timed park was due 0.25 s after 1.8 s, and these ticks go well past that, so a
  // leftover timer would show as an extra visit.
  for (int i = 0; i < 6; ++i) rt.Tick(0.1);
  EXPECT_EQ(parked->visits, visits);
  parked->untimed = false;
  parked->Wake();
  rt.Tick(0.1);
  EXPECT_EQ(parked->visits, visits + 1);
  // Destroyed while timed-parked: its due moment passes without it.
  rt.scene().Destroy(parked);
  // The last firing, at 2.7 s, set the due moment to 2.95 s, which these ticks from 2.8 to 3.1 s
  // cross.
  for (int i = 0; i < 4; ++i) rt.Tick(0.1);
  EXPECT_EQ(go->GetComponent<Timer>(), plain);
}

}  // namespace
