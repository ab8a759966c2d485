// BaseManager: the base of the services kit's managers. It knows the hub and whether the
// application is quitting; the kit's managers do not derive from the game's behaviour base.
#pragma once

#include "runtime/core/Component.h"

class VTManager;

class BaseManager : public Component {
 public:
  /// The hub, read by every kit manager.
  static VTManager* vtManager();
  /// True from the quit notification on.
  bool isQuitting = false;

  void OnApplicationQuit() override { isQuitting = true; }
  void OnDestroy() override {
    if (!isQuitting) OnDestroyNotQuitting();
  }
  /// Called once when this manager is destroyed during play (not at quit).
  virtual void OnDestroyNotQuitting() {}
};
