// SettingManager: the settings panel of the services kit, opened from the home menu.
#pragma once

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class SettingManager : public BaseManager {
  COMPONENT(SettingManager)

 public:
  /// The panel's object (authored), hidden on creation.
  Ref<GameObject> panel;

  void Describe(Fields& f) override { f("panel", panel); }
  void OnCreate() override;
  /// Opens the panel.
  void Show();
  /// Closes the panel.
  void Hide();
  bool visible() const { return panel && panel->activeSelf(); }
};
