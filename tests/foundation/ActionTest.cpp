// Action: raise order, removal by token and by identity, re-entrant raises, owner lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Action.h"
#include "runtime/core/Runtime.h"

namespace {

// Registers listeners that append their name and the raised value to a shared log, raises an
// Action<int>, and compares the log with the expected calls in order. Listeners come as plain
// lambdas from Record, as methods of a plain Listener, and as methods of a component whose
// lifetime the scene controls. The log is global so that all of them can reach it, and the fixture
// clears it before each test.
std::vector<std::string> g_calls;

// A plain object, identified by its address. Its two methods log differently, OnValueConst adding
// a c, so the log shows which of them was removed.
struct Listener {
  std::string name;
  void OnValue(int v) { g_calls.push_back(name + std::to_string(v)); }
  void OnValueConst(int v) const { g_calls.push_back(name + "c" + std::to_string(v)); }
};

// A component, so the Action can notice that its owner was destroyed, which it cannot do for a
// plain Listener.
class FndActionOwner : public Component {
  COMPONENT(FndActionOwner)
 public:
  void OnValue(int v) { g_calls.push_back("owner" + std::to_string(v)); }
};

}  // namespace

// Stands outside the unnamed namespace, which is closed before it and opened again after it.
REGISTER_COMPONENT(FndActionOwner, 0);

namespace {

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  std::function<void(int)> Record(const std::string& name) {
    // The name is captured by value, since the returned function outlives the argument.
    return [name](int v) { g_calls.push_back(name + std::to_string(v)); };
  }
  Action<int> action;
};

TEST_F(ActionTest, RaisesInAddOrder) {
  Listener b{"b"};
  action.Add(Record("a"));
  action.Add(&b, &Listener::OnValue);
  action.Add(Record("c"));
  action.Invoke(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a1", "b1", "c1"}));
  EXPECT_EQ(action.Count(), 3u);
}

// A token that was already used and one that was never given out both return false and leave the
// other listeners alone.
TEST_F(ActionTest, RemoveByTokenOnlyOnce) {
  ListenerToken a = action.Add(Record("a"));
  action.Add(Record("b"));
  EXPECT_TRUE(action.Remove(a));
  EXPECT_FALSE(action.Remove(a));
  EXPECT_FALSE(action.Remove(ListenerToken{}));
  action.Invoke(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b2"}));
}

// Identity is the pair of owner and method: removing x's OnValue keeps y's OnValue and x's
// OnValueConst, in their old order.
TEST_F(ActionTest, RemoveByOwnerAndMemberLeavesOtherOwnersAndMembers) {
  Listener x{"x"}, y{"y"};
  action.Add(&x, &Listener::OnValue);
  action.Add(&y, &Listener::OnValue);
  action.Add(&x, &Listener::OnValueConst);
  EXPECT_TRUE(action.Remove(&x, &Listener::OnValue));
  EXPECT_FALSE(action.Remove(&x, &Listener::OnValue));
  action.Invoke(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"y3", "xc3"}));
}

TEST_F(ActionTest, RemoveAllTakesEveryListenerOfTheOwner) {
  Listener x{"x"}, y{"y"};
  action.Add(&x, &Listener::OnValue);
  // A lambda has no identity to compare, but one added with an owner still goes with that owner,
  // which makes the count 2.
  action.Add(&x, Record("lambda-of-x"));
  action.Add(&y, &Listener::OnValue);
  EXPECT_EQ(action.RemoveAll(&x), 2);
  action.Invoke(4);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"y4"}));
}

TEST_F(ActionTest, ListenerAddedDuringRaiseWaitsForTheNextRaise) {
  action.Add([this](int v) {
    g_calls.push_back("a" + std::to_string(v));
    // Adds on the first value alone, so the second raise finds exactly one late listener.
    if (v == 1) action.Add(Record("late"));
  });
  action.Invoke(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a1"}));
  action.Invoke(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a1", "a2", "late2"}));
}

TEST_F(ActionTest, ListenerRemovedDuringRaiseIsNotCalledAfterwards) {
  ListenerToken self, later;
  // Both tokens are captured by reference because they get their values after this lambda has been
  // built. By the time of the raise they are set.
  self = action.Add([&](int v) {
    g_calls.push_back("self" + std::to_string(v));
    action.Remove(self);
    action.Remove(later);
  });
  later = action.Add(Record("later"));
  action.Add(Record("last"));
  action.Invoke(1);
  action.Invoke(2);
  // In the first raise self finishes its call, later is skipped although its turn had not come,
  // and last is still reached.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"self1", "last1", "last2"}));
  EXPECT_EQ(action.Count(), 1u);
}

TEST_F(ActionTest, NestedRaiseReachesEveryoneBeforeTheOuterGoesOn) {
  action.Add([this](int v) {
    g_calls.push_back("a" + std::to_string(v));
    // The check for 1 ends the recursion. The inner raise of 2 runs through a and b in full, and
    // then the outer one goes on to b with its own value, 1.
    if (v == 1) action.Invoke(2);
  });
  action.Add(Record("b"));
  action.Invoke(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

// The clearing listener removes itself too while it is running; b, still waiting for its turn, is
// not called.
TEST_F(ActionTest, ClearDuringRaiseStopsTheRest) {
  action.Add([this](int) { action.Clear(); });
  action.Add(Record("b"));
  action.Invoke(1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(action.Empty());
}

TEST_F(ActionTest, DestroyedSceneOwnerIsSkippedAndDropped) {
  Runtime rt;
  GameObject* go = rt.scene().CreateGameObject("owner");
  auto* owner = go->AddComponent<FndActionOwner>();
  action.Add(owner, &FndActionOwner::OnValue);
  action.Add(owner, Record("owned-lambda"));
  action.Add(Record("free"));
  action.Invoke(1);
  Destroy(go);
  // Destroy takes effect with the tick. The count is checked before the next raise, so the dead
  // owner's two listeners must already be gone by then.
  rt.Tick(1.0 / 60);
  EXPECT_EQ(action.Count(), 1u);
  action.Invoke(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"owner1", "owned-lambda1", "free1", "free2"}));
}

TEST_F(ActionTest, ReservedListenerNodesListenAsNewOnesWould) {
  // A static call, so the reserve belongs to Action<int> as a type and not to this one action.
  Action<int>::ReserveListeners(64);
  // Sized once up front, since the action keeps pointers to the elements and growth would move
  // them.
  std::vector<Listener> listeners(40);
  for (size_t i = 0; i < listeners.size(); ++i) {
    listeners[i].name = "l" + std::to_string(i);
    action.Add(&listeners[i], &Listener::OnValue);
  }
  action.Invoke(1);
  ASSERT_EQ(g_calls.size(), 40u);
  // The name l0 followed by the value 1; the last is l39 followed by 1.
  EXPECT_EQ(g_calls.front(), "l01");
  EXPECT_EQ(g_calls.back(), "l391");

  // Removed and reserved again, the nodes serve other listeners with nothing of the old ones.
  action.Clear();
  Action<int>::ReserveListeners(64);
  g_calls.clear();
  action.Add(Record("fresh"));
  action.Invoke(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fresh2"}));
  EXPECT_EQ(action.Count(), 1u);
}

}  // namespace
