// RateManager: the rating prompt's place in the kit. The prompt may only show when the
// configuration's RateBoxShow is on; the ads manager asks whether it is on screen before it
// shows an interstitial.
#pragma once

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class RateManager : public BaseManager {
  COMPONENT(RateManager)

 public:
  /// The prompt's object (authored; may be empty: then there is no prompt).
  Ref<GameObject> panel;

  void Describe(Fields& f) override { f("panel", panel); }
  void OnCreate() override;
  /// Opens the prompt when the configuration allows it; returns whether it opened.
  bool Show();
  /// Whether the prompt is on screen.
  bool IsVisible() const { return panel && panel->activeInHierarchy(); }
};
