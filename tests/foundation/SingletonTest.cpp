// Singleton: the first instance is published, duplicates go, each run starts empty.
#include <gtest/gtest.h>

#include "foundation/Singleton.h"
#include "runtime/core/Runtime.h"

namespace {

// Two singleton classes exist so that a test can empty one instance and check that the other class
// still has its own.
class FndManagerA : public Singleton<FndManagerA> {
  COMPONENT(FndManagerA)
};
class FndManagerB : public Singleton<FndManagerB> {
  COMPONENT(FndManagerB)
};
// A plain component that shares an object with a duplicate manager, so a test can tell removal of
// the component from removal of the whole object.
class FndSibling : public Component {
  COMPONENT(FndSibling)
};

}  // namespace

REGISTER_COMPONENT(FndManagerA, 0);
REGISTER_COMPONENT(FndManagerB, 0);
REGISTER_COMPONENT(FndSibling, 0);

namespace {

class SingletonTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test gets its own Runtime and begins
  // without instances.
  Runtime rt;
};

TEST_F(SingletonTest, FirstCreatedIsInstanceAndTheDuplicateAloneIsDestroyed) {
  GameObject* first = rt.scene().CreateGameObject("first");
  GameObject* second = rt.scene().CreateGameObject("second");
  auto* a = first->AddComponent<FndManagerA>();
  second->AddComponent<FndSibling>();
  // Held through a Ref because the raw pointer could not show that the component is gone; the Ref
  // reads false after the tick.
  Ref<FndManagerA> duplicate(second->AddComponent<FndManagerA>());
  EXPECT_EQ(FndManagerA::Instance(), a);
  rt.Tick(1.0 / 60);
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(FndManagerA::Instance(), a);
  Ref<GameObject> secondRef(second);
  ASSERT_TRUE(secondRef);
  EXPECT_NE(second->GetComponent<FndSibling>(), nullptr);
}

TEST_F(SingletonTest, DuplicatesInOneBatchKeepTheFirstInSceneOrder) {
  GameObject* root = rt.scene().CreateGameObject("root");
  // The inactive root holds both managers back until it is activated below, so they come up in one
  // batch. x was created before y, so x's manager must win.
  root->SetActive(false);
  GameObject* x = rt.scene().CreateGameObject("x", &root->transform());
  GameObject* y = rt.scene().CreateGameObject("y", &root->transform());
  auto* ax = x->AddComponent<FndManagerA>();
  y->AddComponent<FndManagerA>();
  root->SetActive(true);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(FndManagerA::Instance(), ax);
  EXPECT_EQ(y->GetComponent<FndManagerA>(), nullptr);
}

TEST_F(SingletonTest, DestroyingTheInstanceEmptiesIt) {
  auto* a = rt.scene().CreateGameObject("a")->AddComponent<FndManagerA>();
  auto* b = rt.scene().CreateGameObject("b")->AddComponent<FndManagerB>();
  // This destroys the component, not its object; the result is checked after a tick.
  Destroy(a);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(FndManagerA::Instance(), nullptr);
  EXPECT_EQ(FndManagerB::Instance(), b);  // each class has its own Instance

  auto* again = rt.scene().CreateGameObject("again")->AddComponent<FndManagerA>();
  EXPECT_EQ(FndManagerA::Instance(), again);
}

TEST_F(SingletonTest, DestroyingTheDuplicateLeavesTheInstance) {
  auto* a = rt.scene().CreateGameObject("a")->AddComponent<FndManagerA>();
  rt.scene().CreateGameObject("dup")->AddComponent<FndManagerA>();
  rt.Tick(1.0 / 60);
  // The second tick checks that the instance also outlasts the frames after the duplicate has
  // gone.
  rt.Tick(1.0 / 60);
  EXPECT_EQ(FndManagerA::Instance(), a);
}

TEST_F(SingletonTest, EveryNewRuntimeStartsWithoutInstances) {
  auto* a = rt.scene().CreateGameObject("a")->AddComponent<FndManagerA>();
  auto* b = rt.scene().CreateGameObject("b")->AddComponent<FndManagerB>();
  ASSERT_EQ(FndManagerA::Instance(), a);
  ASSERT_EQ(FndManagerB::Instance(), b);
  {
    Runtime other;  // `a` and `b` are still alive in `rt`
    EXPECT_EQ(FndManagerA::Instance(), nullptr);
    EXPECT_EQ(FndManagerB::Instance(), nullptr);
    auto* mine = other.scene().CreateGameObject("mine")->AddComponent<FndManagerA>();
    EXPECT_EQ(FndManagerA::Instance(), mine);
  }
}

}  // namespace
