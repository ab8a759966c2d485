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

#include "runtime/core/Coroutine.h"
#include "runtime/core/Object.h"

class Collider;
class Component;
class Fields;
class GameObject;
class Transform;

/// Per-class facts: the name templates use, the execution priority, and a factory.
struct ComponentType {
  const char* name;
  int priority;
  Component* (*create)();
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

 private:
  friend class Scene;
  GameObject* _gameObject = nullptr;
  uint64_t _sequence = 0;
  bool _enabled = true;
  bool _created = false;
  bool _started = false;
  bool _live = false;
  bool _destroyMarked = false;
  bool _startQueued = false;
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

/// Defines and registers the type record of a component class, with its execution priority.
#define REGISTER_COMPONENT(T, PRIORITY)                                                    \
  const ComponentType& T::StaticType() {                                                   \
    static const ComponentType type{#T, PRIORITY, []() -> Component* { return new T(); }}; \
    return type;                                                                           \
  }                                                                                        \
  static const bool T##_registered_ = (ComponentRegistry::Add(&T::StaticType()), true)

#include "runtime/core/GameObject.h"

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
