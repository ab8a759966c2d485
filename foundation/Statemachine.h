// Statemachine<T>: a small finite-state machine over a shared context of type T. States have
// enter, update and exit steps; transitions are guarded by parameterless conditions and apply
// from one state or from any state. The owner calls Update once per frame.
//
// States are compared by identity and held by plain pointers: the owner keeps its states (and
// the context they share) alive for as long as the machine uses them.
#pragma once

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/Log.h"

/// A guard of a transition: no arguments, true when the transition should be taken.
using ConditionDelegate = std::function<bool()>;

template <class T>
class AState {
 public:
  explicit AState(T context) : context(std::move(context)) {}
  virtual ~AState() = default;

  /// Runs when the machine enters this state.
  virtual void Enter() = 0;
  /// Runs on every Update of the machine while this is the current state.
  virtual void Update() = 0;
  /// Runs when the machine leaves this state.
  virtual void Exit() = 0;

 protected:
  T context;
};

template <class T>
struct Transition {
  Transition() = default;
  Transition(AState<T>* to, ConditionDelegate condition)
      : to(to), condition(std::move(condition)) {}

  /// The state this transition leads to.
  AState<T>* to = nullptr;
  ConditionDelegate condition;
};

template <class T>
class Statemachine {
 public:
  using TransitionList = std::vector<Transition<T>>;

  /// Per-state transitions, keyed by the state they leave.
  const std::unordered_map<AState<T>*, TransitionList>& transitions() const { return _transitions; }
  /// Transitions taken from any state.
  const TransitionList& generalTransitions() const { return _generalTransitions; }
  /// The current state, or nullptr before Init or ChangeState.
  AState<T>* currentState() const { return _currentState; }

  /// While true (as on construction), Update does nothing.
  bool pause = true;

  /// Sets the first state without entering it.
  void Init(AState<T>* initialState) { _currentState = initialState; }

  /// Enters the current state and unpauses.
  void Start() {
    if (!_currentState) {
      Log::Error("Statemachine: Start without a state; call Init first");
      return;
    }
    _currentState->Enter();
    pause = false;
  }

  /// Exits the current state (if any) and enters `state`, even when it is the current one.
  void ChangeState(AState<T>* state) {
    if (_currentState) _currentState->Exit();
    _currentState = state;
    if (_currentState) _currentState->Enter();
  }

  /// Takes the first true transition (per-state before general, earliest added first) unless it
  /// leads to the current state, then runs the current state's Update.
  void Update() {
    if (pause) return;
    if (!_currentState) {
      Log::Error("Statemachine: Update without a state");
      return;
    }
    AState<T>* to = nullptr;
    bool found = false;
    if (auto it = _transitions.find(_currentState); it != _transitions.end())
      found = FirstTrue(it->second, to);
    if (!found) found = FirstTrue(_generalTransitions, to);
    if (found && to != _currentState) ChangeState(to);
    if (_currentState) _currentState->Update();
  }

  /// Appends a general transition to `to`.
  void AddTransition(AState<T>* to, ConditionDelegate condition) {
    _generalTransitions.emplace_back(to, std::move(condition));
  }
  /// Appends `transition` to the general transitions.
  void AddTransition(Transition<T> transition) {
    _generalTransitions.push_back(std::move(transition));
  }
  /// Appends a transition from `from` to `to` (the list of `from` is made on first use).
  void AddTransition(AState<T>* from, AState<T>* to, ConditionDelegate condition) {
    _transitions[from].emplace_back(to, std::move(condition));
  }
  /// Appends `transition` to the list of `from`.
  void AddTransition(AState<T>* from, Transition<T> transition) {
    _transitions[from].push_back(std::move(transition));
  }

 private:
  // Tests conditions in order and stops at the first true one. Conditions only look; they must
  // not add transitions while the machine is testing them.
  static bool FirstTrue(const TransitionList& list, AState<T>*& to) {
    for (const Transition<T>& t : list) {
      if (t.condition && t.condition()) {
        to = t.to;
        return true;
      }
    }
    return false;
  }

  std::unordered_map<AState<T>*, TransitionList> _transitions;
  TransitionList _generalTransitions;
  AState<T>* _currentState = nullptr;
};
