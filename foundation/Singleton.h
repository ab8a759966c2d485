// Singleton<T>: the base of managers that exist once. The first instance created publishes
// itself as T::Instance(); a later duplicate destroys itself (the component alone, not its object).
// Callers read Instance() when they use it, after the creation pass, and do not keep it.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Runtime.h"

template <class T>
class Singleton : public VTBehaviour {
 public:
  /// The registered instance, or nullptr.
  static T* Instance() {
    (void)_resetRegistered;
    return _instance.Get();
  }

  /// Creation step: the VTBehaviour step, then registers this as Instance, or destroys this
  /// component at the end of the frame when an Instance already exists.
  void OnCreate() override {
    VTBehaviour::OnCreate();
    (void)_resetRegistered;
    if (!_instance)
      _instance = static_cast<T*>(this);
    else
      Destroy(this);
  }

  /// Destruction step: empties Instance if it is this, then the VTBehaviour step.
  void OnDestroy() override {
    if (_instance.Get() == static_cast<T*>(this)) _instance.Reset();
    VTBehaviour::OnDestroy();
  }

 private:
  static void ResetInstance() { _instance.Reset(); }

  static inline Ref<T> _instance;
  // Every class built on Singleton registers its own reset, so each Runtime starts with no
  // Instance; instantiated with the first use of Instance() or of the creation step.
  static inline const bool _resetRegistered = (RegisterResetHook(&Singleton::ResetInstance), true);
};
