/*
 * Hides the rating prompt on creation and opens it on request, refusing when the panel, the hub or
 * its configuration is absent.
 */
#include "services/RateManager.h"

#include "services/VTConfig.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(RateManager, -10);

void RateManager::OnCreate() {
  BaseManager::OnCreate();
  if (panel) panel->SetActive(false);
}

bool RateManager::Show() {
  VTManager* hub = vtManager();
  if (!panel || !hub || !hub->vtConfig || !hub->vtConfig->RateBoxShow) return false;
  panel->SetActive(true);
  return true;
}
