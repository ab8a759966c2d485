#include "services/SettingManager.h"

REGISTER_COMPONENT(SettingManager, -11);

void SettingManager::OnCreate() {
  Hide();
}

void SettingManager::Show() {
  if (panel) panel->SetActive(true);
}

void SettingManager::Hide() {
  if (panel) panel->SetActive(false);
}
