// Component: the base of every behaviour attached to a GameObject, and the per-class type
// record (name, execution priority, factory) that templates use to create components by name.
//
// Hooks, in the order the runtime calls them for one component:
//   OnCreate       once, when the component first becomes active in the scene (creation step).
//                  Creation steps of one batch (a template instance, a scene load) run in ascending
//                  class priority, then scene order, before any start step.
//   OnEnable       each time it becomes enabled and active in the hierarchy.
//   OnStart        once, at the next frame's start phase, before its first OnUpdate.
//   OnFixedUpdate  every physics step; OnUpdate every frame; OnLateUpdate after every OnUpdate.
//   OnTriggerEnter/Exit  after the physics step that began or ended a trigger contact.
//   OnDisable      when disabled, deactivated or destroyed; its coroutines end here.
//   OnDestroy      once, at the end of the frame it was destroyed in.
//   OnApplicationPause(bool), OnApplicationQuit().
// Hooks must not delete objects directly: use Destroy(), which takes effect at the end of frame.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "runtime/core/Coroutine.h"
#include "runtime/core/Object.h"

class Collider;
class Component;
class Fields;
class GameObject;
class Transform;

/// The per-frame hooks a class overrides; the scene walks only the components that take each.
enum ComponentHooks : unsigned {
  HOOK_FIXED_UPDATE = 1u << 0,
  HOOK_UPDATE = 1u << 1,
  HOOK_LATE_UPDATE = 1u << 2,
  HOOK_PAUSE = 1u << 3,
  HOOK_ALL = 0xFu,
};

/// Per-class facts: the name templates use, the execution priority, a factory, and the hooks
/// the class overrides (all of them unless told otherwise).
struct ComponentType {
  const char* name;
  int priority;
  Component* (*create)();
  unsigned hooks = HOOK_ALL;
  /// The class the record was made for; `hooks` holds for objects of exactly that class (a
  /// subclass without a record of its own reports this one and may take any hook).
  const std::type_info* cls = nullptr;

  /// The hooks `c`, whose record this is, may take.
  unsigned HooksOf(const Component& c) const;
};

/// Name → type table filled by REGISTER_COMPONENT at start-up.
class ComponentRegistry {
 public:
  static void Add(const ComponentType* type);
  /// The type registered under `name`, or nullptr.
  static const ComponentType* Find(std::string_view name);
};

class Component : public Object {
 public:
  ~Component() override;

  /// The concrete class's type record (declared by the COMPONENT macro).
  virtual const ComponentType& GetType() const = 0;
  /// Lists the serialised fields; drives loading, cloning and error messages.
  virtual void Describe(Fields&) {}

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const;
  const std::string& name() const;

  /// The component's own switch; a disabled component gets no per-frame hooks.
  bool enabled() const { return _enabled; }
  /// Enables or disables the component, running OnEnable/OnDisable as its state changes.
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return _live; }

  template <class T>
  T* GetComponent() const;

  /// Runs `routine` on this component until its first wait; it then resumes in the frame's
  /// coroutine phase. It ends when this component is disabled or destroyed. Returns an id for
  /// StopCoroutine, or 0 when the routine finished at once or the component is inactive.
  uint32_t StartCoroutine(Coroutine routine);
  void StopCoroutine(uint32_t id);
  void StopAllCoroutines();

 protected:
  /// Takes this component out of the given per-frame hooks (HOOK_ bits) for good, enabled or
  /// not: for a hook that has nothing to do for the rest of the run, so the frame's walks pass
  /// it by instead of visiting it. Takes effect at once, inside a walk too.
  void LeaveHooks(unsigned hooks);
  /// Lets the frame's walks pass this live component by in the given hooks (HOOK_ bits) until
  /// WakeHooks or its disabling: for a hook with nothing to do until the component is called
  /// again. It keeps its place in the hook order, so waking it takes effect at once.
  void ParkHooks(unsigned hooks);
  /// ParkHooks for the one hook `hook` (a HOOK_ bit) while `Time::time() - since < period`
  /// holds, the test a timed update makes for itself: the scene makes it at the start of each
  /// walk of that hook, without touching the component, and wakes it when the test fails (or at
  /// WakeHooks or its disabling, as ParkHooks). Nothing else may change the outcome meanwhile.
  void ParkHooksFor(unsigned hook, float since, float period);
  /// Ends ParkHooks for `hooks`: a walk that has not reached this component yet runs it.
  void WakeHooks(unsigned hooks) {
    if (_parkedHooks & hooks) WakeParked(hooks);
  }

 private:
  void WakeParked(unsigned hooks);
  friend class Scene;
  GameObject* _gameObject = nullptr;
  uint64_t _sequence = 0;
  bool _enabled = true;
  bool _created = false;
  bool _started = false;
  bool _live = false;
  bool _destroyMarked = false;
  bool _startQueued = false;
  bool _hasRoutines = false;  // has started a routine: its stops are listed for the walk
  uint8_t _leftHooks = 0;     // hooks left for good (LeaveHooks)
  uint8_t _parkedHooks = 0;   // hooks passed by until woken (ParkHooks)
  uint16_t _parkStamp = 0;    // moves at every wake or timed park: older timed parks lapse
};

/// Declares the type record of a concrete component class; put it first in the class body.
#define COMPONENT(T)                              \
 public:                                          \
  static const ComponentType& StaticType();       \
  const ComponentType& GetType() const override { \
    return StaticType();                          \
  }                                               \
                                                  \
 private:

namespace detail {
// True unless T is seen to inherit Component's own empty hook: a hook named through T resolves
// to the nearest class that declares it. One T cannot name (a private override) counts as taken.
#define STARWAKE_TAKES_HOOK(NAME)                                        \
  template <class T>                                                     \
  constexpr bool Takes##NAME() {                                         \
    if constexpr (requires { &T::NAME; })                                \
      return !std::is_same_v<decltype(&T::NAME), void (Component::*)()>; \
    else                                                                 \
      return true;                                                       \
  }
STARWAKE_TAKES_HOOK(OnFixedUpdate)
STARWAKE_TAKES_HOOK(OnUpdate)
STARWAKE_TAKES_HOOK(OnLateUpdate)
#undef STARWAKE_TAKES_HOOK
template <class T>
constexpr bool TakesOnApplicationPause() {
  if constexpr (requires { &T::OnApplicationPause; })
    return !std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
  else
    return true;
}
/// The hooks class T overrides.
template <class T>
constexpr unsigned HooksOf() {
  return (TakesOnFixedUpdate<T>() ? HOOK_FIXED_UPDATE : 0u) |
         (TakesOnUpdate<T>() ? HOOK_UPDATE : 0u) |
         (TakesOnLateUpdate<T>() ? HOOK_LATE_UPDATE : 0u) |
         (TakesOnApplicationPause<T>() ? HOOK_PAUSE : 0u);
}
}  // namespace detail

/// Defines and registers the type record of a component class, with its execution priority.
#define REGISTER_COMPONENT(T, PRIORITY)                                                   \
  const ComponentType& T::StaticType() {                                                  \
    static const ComponentType type{#T, PRIORITY, []() -> Component* { return new T(); }, \
                                    detail::HooksOf<T>(), &typeid(T)};                    \
    return type;                                                                          \
  }                                                                                       \
  static const bool T##_registered_ = (ComponentRegistry::Add(&T::StaticType()), true)

#include "runtime/core/GameObject.h"

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
