// NoInternetManager: the no-connection cover, a full-screen panel shown exactly while the
// platform reports the network unreachable. The home menu asks for a check every frame (outside
// full-screen ads), so the cover comes and goes with the connection on the home screen. The
// answer comes from the runtime's reachability (the system, or the configured probe address).
#pragma once

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class NoInternetManager : public BaseManager {
  COMPONENT(NoInternetManager)

 public:
  /// The cover's object (authored), hidden on creation.
  Ref<GameObject> canvas;

  void Describe(Fields& f) override { f.Required("canvas", canvas); }
  /// Creation step: hides the cover and starts the configured probe, if any.
  void OnCreate() override;
  /// Shows the cover when the network is unreachable and hides it otherwise.
  void CheckInternet();
  /// Whether the cover is up.
  bool visible() const { return canvas && canvas->activeSelf(); }
};
