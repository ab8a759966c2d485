// UIEvent: listeners keyed by owner or by method, safe changes during a raise, and listeners
// whose object was destroyed are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/ui/UIEvent.h"

namespace {

// The log that the named listeners, the component and some of the lambdas write to, in the order
// they run; being global, it outlives a test, so the fixture empties it before the next one.
std::vector<std::string> g_heard;

struct Listener {
  std::string name;
  void OnValue(int v) { g_heard.push_back(name + std::to_string(v)); }
  void OnOther(int v) { g_heard.push_back(name + "other" + std::to_string(v)); }
};

class Hearer : public Component {
  COMPONENT(Hearer)

 public:
  void OnValue(int v) { g_heard.push_back("hearer" + std::to_string(v)); }
};

}  // namespace

REGISTER_COMPONENT(Hearer, 0);

namespace {

class UIEventTest : public ::testing::Test {
 protected:
  void SetUp() override { g_heard.clear(); }
};

TEST_F(UIEventTest, RemovesByKeyOrByObjectAndMethod) {
  UIEvent<int> e;
  Listener a{"a"}, b{"b"};
  e.AddListener(&a, &Listener::OnValue);
  e.AddListener(&a, &Listener::OnOther);
  // The lambda has no object of its own, so &b serves purely as its key; b's methods are not
  // called.
  e.AddListener([](int v) { g_heard.push_back("lambda" + std::to_string(v)); }, &b);
  e.Invoke(1);
  // Naming the method takes away OnOther alone, so the second raise still gives "a2".
  e.RemoveListener(&a, &Listener::OnOther);
  e.Invoke(2);
  e.RemoveListener(&b);
  e.Invoke(3);
  // With the key alone, what is left under &a goes, here OnValue, and the fourth raise adds
  // nothing.
  e.RemoveListener(&a);
  e.Invoke(4);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"a1", "aother1", "lambda1", "a2", "lambda2", "a3"}));
  EXPECT_EQ(e.listenerCount(), 0);
}

TEST_F(UIEventTest, ChangesDuringARaiseTakeEffectSafely) {
  UIEvent<> e;
  int key1 = 0, key2 = 0;
  std::vector<std::string> order;
  e.AddListener(
      [&] {
        order.push_back("first");
        e.RemoveListener(&key2);  // removes a later one before it runs
        e.AddListener([&] { order.push_back("added"); }, &key1);
        e.RemoveListener(&key1);  // and itself (the one just added shares its key)
      },
      &key1);
  e.AddListener([&] { order.push_back("second"); }, &key2);
  e.AddListener([&] { order.push_back("third"); });
  e.Invoke();
  // "second" lost its place before its turn and "added" was gone before any raise could reach it,
  // while "third", which has no key, is untouched by the removals.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
  order.clear();
  e.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"third"}));
}

TEST_F(UIEventTest, ListenerAddedDuringARaiseRunsFromTheNextOne) {
  UIEvent<> e;
  int runs = 0;
  e.AddListener([&] {
    // The counter limits the adding to the first raise; without it the second raise would add
    // another listener as well.
    if (runs++ == 0) e.AddListener([&] { g_heard.push_back("late"); });
  });
  e.Invoke();
  EXPECT_TRUE(g_heard.empty());
  e.Invoke();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"late"}));
}

TEST_F(UIEventTest, DestroyedComponentListenerIsDropped) {
  Runtime rt;
  UIEvent<int> e;
  GameObject* go = rt.scene().CreateGameObject("go");
  e.AddListener(go->AddComponent<Hearer>(), &Hearer::OnValue);
  e.Invoke(1);
  Destroy(go);
  // The tick gives the runtime a frame to carry out the destruction before the listeners are
  // counted.
  rt.Tick(1.0 / 60);
  EXPECT_EQ(e.listenerCount(), 0);
  // A raise after the destruction must reach nobody, so "hearer1" stays the single entry.
  e.Invoke(2);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"hearer1"}));
}

}  // namespace
