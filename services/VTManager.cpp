#include "services/VTManager.h"

#include "foundation/VTBehaviour.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/Preferences.h"

REGISTER_COMPONENT(VTManager, -20);

namespace {
void ResetHub() {
  VTManager::instance.Reset();
}
Component* HubInstance() {
  return VTManager::instance.Get();
}
// The game's behaviour base takes the hub from here in its creation steps.
const bool g_hubSource = (VTBehaviour::SetHubInstanceSource(&HubInstance), true);
}  // namespace
REGISTER_RESET_HOOK(VTManager, ResetHub);

VTManager* BaseManager::vtManager() {
  return VTManager::instance.Get();
}

void VTManager::OnCreate() {
  (void)g_hubSource;
  if (instance && instance.Get() != this) {
    Destroy(this);
    return;
  }
  instance = this;
  adsManager = gameObject().GetComponentInChildren<AdsManager>(true);
  settingManager = gameObject().GetComponentInChildren<SettingManager>(true);
  noInternetManager = gameObject().GetComponentInChildren<NoInternetManager>(true);
  if (Preferences* prefs = Preferences::Current())
    prefs->SetInt(PLAYER_LAUNCH_COUNT,
                  mathf::SaturatingAdd(prefs->GetInt(PLAYER_LAUNCH_COUNT, 0), 1));
  Log::Info("[Kestrix] VTManager : Initialize !");
}

void VTManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
  BaseManager::OnDestroy();
}

void VTManager::OnGameStarted(int level) {
  if (_hasGameStarted) return;
  _hasGameStarted = true;
  _lastLevel = level;
  if (Preferences* prefs = Preferences::Current())
    prefs->SetInt(PLAYER_GAME_COUNT, mathf::SaturatingAdd(prefs->GetInt(PLAYER_GAME_COUNT, 0), 1));
}

void VTManager::OnGameFinished(bool /*levelComplete*/, float /*score*/) {
  if (!_hasGameStarted) return;
  _hasGameStarted = false;
}
