// BaseManager: the base of the services kit's managers. It finds the hub (and the scene's
// cross-promotion component, when there is one) in its creation step, tells teardown at quit
// apart from destruction during play, and is what the hub's manager slots hold.
#pragma once

#include "runtime/core/Component.h"

class VTManager;

class BaseManager : public Component {
 public:
  /// The hub, read by every kit manager; set by the first kit manager's creation step.
  static inline Ref<VTManager> VTMANAGER;
  /// The scene's cross-promotion component, if any.
  static inline Ref<Component> CROSSPROMO;
  /// Registered class name of the cross-promotion component the creation step looks for.
  static constexpr const char* CROSSPROMO_TYPE = "CrossPromo";

  /// The hub (VTMANAGER); there is no setter.
  static VTManager* vtManager();
  /// The cross-promotion component (CROSSPROMO); there is no setter.
  static Component* crossPromo() { return CROSSPROMO.Get(); }

  /// False on creation, true from the quit notification on.
  bool isQuitting = false;

  /// Creation step: while either static is unset, walks the scene's roots in order and takes
  /// the first hub and cross-promotion component under each (inactive objects included).
  /// Derived creation steps call it first.
  void OnCreate() override;
  /// Quit notification: sets isQuitting. Derived overrides call it.
  void OnApplicationQuit() override { isQuitting = true; }
  /// Destruction step: runs OnDestroyNotQuitting unless quitting. Derived overrides call it last.
  void OnDestroy() override;
  /// Called once when this manager is destroyed during play (not at quit).
  virtual void OnDestroyNotQuitting() {}
};
