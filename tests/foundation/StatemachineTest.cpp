// Statemachine: start pause, transition priority, self transitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Statemachine.h"
#include "runtime/core/Log.h"

namespace {

// One journal is shared by all the probes, so the order of calls across different states can be
// read from a single list.
struct Journal {
  std::vector<std::string> calls;
};

class Probe : public AState<Journal*> {
 public:
  // The journal pointer goes to the AState base and is read back as `context` in the three
  // callbacks, so the journal must outlive the probe.
  Probe(Journal* j, std::string name) : AState(j), _name(std::move(name)) {}
  void Enter() override { context->calls.push_back("enter " + _name); }
  void Update() override { context->calls.push_back("update " + _name); }
  void Exit() override { context->calls.push_back("exit " + _name); }

 private:
  std::string _name;
};

class StatemachineTest : public ::testing::Test {
 protected:
  // The result is copied into the lambda but the counter is held by reference. The caller's
  // variable must therefore stay alive as long as the machine may test the condition.
  ConditionDelegate Counting(bool result, int& count) {
    return [result, &count] {
      ++count;
      return result;
    };
  }
  using Calls = std::vector<std::string>;
  // Declared before the probes because they take its address when they are constructed.
  Journal journal;
  Probe a{&journal, "a"}, b{&journal, "b"}, c{&journal, "c"};
  Statemachine<Journal*> machine;
};

TEST_F(StatemachineTest, DoesNothingUntilStart) {
  int tested = 0;
  // With no source state given, this is a general transition, tested whatever the current state
  // is.
  machine.AddTransition(&b, Counting(true, tested));
  machine.Init(&a);
  EXPECT_TRUE(machine.pause);
  EXPECT_EQ(machine.currentState(), &a);
  machine.Update();
  EXPECT_TRUE(journal.calls.empty());  // Init does not enter either
  EXPECT_EQ(tested, 0);
  machine.Start();
  EXPECT_FALSE(machine.pause);
  machine.Update();
  // Start enters a. The one Update then finds the true condition, exits a, enters b and updates b
  // within the same call, so a gets no update.
  EXPECT_EQ(journal.calls, (Calls{"enter a", "exit a", "enter b", "update b"}));
}

TEST_F(StatemachineTest, PauseFreezesConditionsAndUpdates) {
  int tested = 0;
  machine.AddTransition(&a, &b, Counting(false, tested));
  machine.Init(&a);
  machine.Start();
  // Set after Start, because Start clears the pause.
  machine.pause = true;
  machine.Update();
  EXPECT_EQ(tested, 0);
  EXPECT_EQ(journal.calls, (Calls{"enter a"}));
  machine.pause = false;
  machine.Update();
  EXPECT_EQ(tested, 1);
}

// Which transition wins: per-state before general, earliest added first; a winner leading to the
// current state stops the search and changes nothing.
struct PickCase {
  const char* name;
  std::vector<bool> perState;  // conditions of a's list (targets b, c, ...)
  std::vector<bool> general;   // conditions of the general list (targets c, b, ...)
  bool selfFirst;              // a's list starts with a true transition back to a
  std::string next;
  // Counts the self transition as well when selfFirst is set, since it uses the same counter.
  int conditionsTested;
};

class TransitionPick : public StatemachineTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(TransitionPick, TakesTheFirstTrueTransition) {
  const PickCase& p = GetParam();
  int tested = 0;
  // The two target arrays run in opposite order, so a win at index 0 leads to b from a's own list
  // but to c from the general list. The state reached therefore shows which list won.
  Probe* perTargets[] = {&b, &c};
  Probe* generalTargets[] = {&c, &b};
  // Added before the loop so that it stands first in a's list and is tested before the others.
  if (p.selfFirst) machine.AddTransition(&a, &a, Counting(true, tested));
  for (size_t i = 0; i < p.perState.size(); ++i)
    machine.AddTransition(&a, Transition<Journal*>(perTargets[i], Counting(p.perState[i], tested)));
  for (size_t i = 0; i < p.general.size(); ++i)
    machine.AddTransition(Transition<Journal*>(generalTargets[i], Counting(p.general[i], tested)));
  machine.Init(&a);
  machine.Start();
  // Drops the "enter a" written by Start, leaving just what the one Update below does.
  journal.calls.clear();
  machine.Update();
  // The state reached is updated last, after any exit and enter, so the last entry names it.
  EXPECT_EQ(journal.calls.back(), "update " + p.next);
  EXPECT_EQ(tested, p.conditionsTested);
  if (p.next == "a") {
    EXPECT_EQ(journal.calls, (Calls{"update a"}));
  }
}

// The last number follows from stopping at the first true condition. SecondPerState tests false
// for b and true for c, which makes 2, and leaves the general list alone. NoneTrueStays tests one
// per-state and two general conditions, which makes 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionPick,
    ::testing::Values(PickCase{"PerStateBeatsGeneral", {true}, {true}, false, "b", 1},
                      PickCase{"EarliestPerStateWins", {true, true}, {}, false, "b", 1},
                      PickCase{"SecondPerState", {false, true}, {true}, false, "c", 2},
                      PickCase{"GeneralWhenPerStateFalse", {false}, {true}, false, "c", 2},
                      PickCase{"EarliestGeneralWins", {}, {false, true}, false, "b", 2},
                      PickCase{"NoneTrueStays", {false}, {false, false}, false, "a", 3},
                      PickCase{"SelfTransitionFoundAndIgnored", {true}, {true}, true, "a", 1},
                      PickCase{"NoTransitions", {}, {}, false, "a", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatemachineTest, GeneralTransitionToCurrentStateIsIgnored) {
  int tested = 0;
  machine.AddTransition(&a, Counting(true, tested));
  machine.AddTransition(&b, Counting(true, tested));
  machine.Init(&a);
  machine.Start();
  journal.calls.clear();
  machine.Update();
  EXPECT_EQ(journal.calls, (Calls{"update a"}));
  // The match on the current state ended the search, so b's condition was not tested although it
  // is true.
  EXPECT_EQ(tested, 1);
}

TEST_F(StatemachineTest, ChangeStateToSelfExitsAndReenters) {
  machine.Init(&a);
  machine.Start();
  // A direct call does not get the same-state check that Update applies to transitions, so a is
  // left and entered again.
  machine.ChangeState(&a);
  EXPECT_EQ(journal.calls, (Calls{"enter a", "exit a", "enter a"}));
}

TEST_F(StatemachineTest, ChangeStateWithoutCurrentOnlyEnters) {
  // There was no Init, so there is no current state to exit.
  machine.ChangeState(&b);
  EXPECT_EQ(journal.calls, (Calls{"enter b"}));
  EXPECT_EQ(machine.currentState(), &b);
}

TEST_F(StatemachineTest, TransitionListsAreKeptAsAdded) {
  // Two ways of adding, with a target and condition or with a ready Transition, must end in the
  // same list for a, in the order of the calls.
  machine.AddTransition(&a, &b, [] { return false; });
  machine.AddTransition(&a, Transition<Journal*>(&c, [] { return false; }));
  machine.AddTransition(&c, [] { return false; });
  ASSERT_EQ(machine.transitions().count(&a), 1u);
  const auto& fromA = machine.transitions().at(&a);
  ASSERT_EQ(fromA.size(), 2u);
  EXPECT_EQ(fromA[0].to, &b);
  EXPECT_EQ(fromA[1].to, &c);
  // b is just a target here; being led to does not create a list for it.
  EXPECT_EQ(machine.transitions().count(&b), 0u);
  ASSERT_EQ(machine.generalTransitions().size(), 1u);
  EXPECT_EQ(machine.generalTransitions()[0].to, &c);
}

TEST_F(StatemachineTest, StartAndUpdateWithoutStateAreLoggedAndSkipped) {
  LogCapture log;
  machine.Start();
  EXPECT_TRUE(machine.pause);
  // Cleared by hand because the failed Start left it set. The two errors counted below are one for
  // Start and one for this Update.
  machine.pause = false;
  machine.Update();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
  EXPECT_TRUE(journal.calls.empty());
}

}  // namespace
