// SettingManager: the settings panel of the services kit, opened from the home menu.
#pragma once

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class Button;

class SettingManager : public BaseManager {
  COMPONENT(SettingManager)

 public:
  /// The panel's object (authored), hidden on creation.
  Ref<GameObject> panel;
  /// The panel's close button (authored, may be empty).
  Ref<Button> bClose;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  /// Opens the panel.
  void Show();
  /// Closes the panel.
  void Hide();
  bool visible() const { return panel && panel->activeSelf(); }
};
