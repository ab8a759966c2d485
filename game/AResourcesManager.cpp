#include "game/AResourcesManager.h"

#include "runtime/core/Log.h"

void AResourcesManager::OnUpdate() {
  // Loaded assets stay cached for the whole run (components keep pointers to them), so the
  // pending release only clears the request.
  if (_needUnload) _needUnload = false;
}

void AResourcesManager::DebugLog(const std::string& message) {
  if (activeLogs) Log::Info("[Kestrix - Ressource Loader] " + message);
}
