#include "services/SettingManager.h"

#include "runtime/ui/Button.h"

REGISTER_COMPONENT(SettingManager, -11);

void SettingManager::Describe(Fields& f) {
  f("panel", panel);
  f("bClose", bClose);
}

void SettingManager::OnCreate() {
  BaseManager::OnCreate();
  Hide();
}

void SettingManager::OnStart() {
  if (bClose) bClose->onClick.AddListener(this, &SettingManager::Hide);
}

void SettingManager::Show() {
  if (panel) panel->SetActive(true);
}

void SettingManager::Hide() {
  if (panel) panel->SetActive(false);
}
