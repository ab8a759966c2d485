// NoInternetManager: the no-connection cover, shown exactly while the network is unreachable.
#pragma once

#include <functional>

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class NoInternetManager : public BaseManager {
  COMPONENT(NoInternetManager)

 public:
  /// The cover's object (authored), hidden on creation.
  Ref<GameObject> cover;
  /// Tells whether the network is reachable; a desktop counts as connected unless told otherwise.
  static inline std::function<bool()> reachable;

  void Describe(Fields& f) override { f("cover", cover); }
  void OnCreate() override;
  /// Shows the cover when the network is unreachable and hides it otherwise.
  void CheckInternet();
};
