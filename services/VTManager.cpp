#include "services/VTManager.h"

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/WallClock.h"
#include "services/KitPrefs.h"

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

// The first component under `go` whose registered class is `type`; inactive objects only when
// asked.
Component* FindManager(GameObject& go, std::string_view type, bool includeInactive) {
  if (!includeInactive && !go.activeInHierarchy()) return nullptr;
  for (Component* c : go.components())
    if (type == c->GetType().name) return c;
  for (Transform* child : go.transform().children())
    if (Component* c = FindManager(child->gameObject(), type, includeInactive)) return c;
  return nullptr;
}
}  // namespace
REGISTER_RESET_HOOK(VTManager, ResetHub);

VTManager::VTManager() = default;
VTManager::~VTManager() = default;

void VTManager::Describe(Fields& f) {
  f.Required("vtConfig", vtConfigAsset);
}

void VTManager::OnCreate() {
  (void)g_hubSource;
  // 1. A second hub (a copy brought by a scene load) never runs: its object goes at once, and
  //    being inactive, none of its managers is created meanwhile.
  if (instance && instance.Get() != this) {
    gameObject().SetActive(false);
    Destroy(&gameObject());
    return;
  }
  // 2. This is the hub; the base step finds it for the kit.
  instance = this;
  BaseManager::OnCreate();
  _config =
      vtConfigAsset ? std::make_unique<VTConfig>(*vtConfigAsset) : std::make_unique<VTConfig>();
  vtConfig = _config.get();
  if (Runtime* rt = Runtime::Current()) vtConfig->ApplySettings(rt->options().settings);
  // 3. The hub outlives every scene load by construction: the runtime never replaces its scene.
  // 4. The managers, in the order the kit hands them out.
  FindManagers();
  // 5. Count this launch before anything reads the count.
  KitPrefs::Increment(PLAYER_LAUNCH_COUNT);
  // 6, 7. Attribution events of this launch, sent once the attribution hub is ready.
  ScheduleLaunchEvents();
  // 8. Debug switches stay only in development builds.
  Runtime* rt = Runtime::Current();
  if (!(rt && rt->options().development)) {
    vtConfig->activeLogs.clear();
    vtConfig->ABDebugLog = false;
  }
  // 9.
  Log::Info("[Kestrix] VTManager : Initialize !");
}

void VTManager::FindManagers() {
  GameObject& root = gameObject();
  dataManager = FindManager(root, "VTDataManager", false);
  abTestingManager = FindManager(root, "ABTestingManager", false);
  adsManager = FindManager(root, "AdsManager", false);
  analyticsManager = FindManager(root, "AnalyticsManager", false);
  socialManager = FindManager(root, "SocialManager", false);
  gdprManager = FindManager(root, "GdprManager", false);
  i18nManager = FindManager(root, "I18nManager", false);
  mmpManager = FindManager(root, "MmpManager", false);
  noInternetManager = FindManager(root, "NoInternetManager", false);
  pushNotificationManager = FindManager(root, "PushNotificationManager", false);
  rateManager = FindManager(root, "RateManager", false);
  requestManager = FindManager(root, "RequestManager", false);
  // The settings panel may sit inactive until it is first shown.
  settingManager = FindManager(root, "SettingManager", true);
  soundManager = FindManager(root, "SoundManager", false);
  vibrationManager = FindManager(root, "VibrationManager", false);
}

void VTManager::ScheduleLaunchEvents() {
  if (GetPlayerLaunchCount() == 20) SendWhenAttributionReady("20_game_launch");
  const std::string flag = PLAYER_RETENTION_D + "1";
  if (KitPrefs::ReadInt(flag, 0) != 1 && IsPlayerRetentionDay(1)) {
    SendWhenAttributionReady("retention_d1");
    // Set when scheduled, not when delivered.
    KitPrefs::WriteInt(flag, 1);
  }
}

void VTManager::SendWhenAttributionReady(const std::string& event) {
  MmpManager* mmp = mmpManager.Get();
  if (!mmp) return;
  Ref<MmpManager> target(mmp);
  mmp->OnMmpsInit().Add(mmp, [target, event] {
    if (target) target->SendEvent(event);
  });
}

void VTManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
  BaseManager::OnDestroy();
}

int VTManager::GetPlayerLaunchCount() const {
  return KitPrefs::ReadInt(PLAYER_LAUNCH_COUNT, 0);
}

void VTManager::OnGameStarted(int level) {
  if (_hasGameStarted) return;
  _hasGameStarted = true;
  if (analyticsManager) analyticsManager->OnGameStarted(level);
  KitPrefs::Increment(PLAYER_GAME_COUNT);
}

void VTManager::OnGameFinished(bool levelComplete, float score) {
  if (!_hasGameStarted) return;
  _hasGameStarted = false;
  if (analyticsManager) analyticsManager->OnGameFinished(levelComplete, score);
  if (dataManager) dataManager->IncrementLevelPlayed(levelComplete);
}

std::string VTManager::GetPlayerFirstDay() {
  std::string day = KitPrefs::ReadString(PLAYER_FIRST_DAY, NO_DATE);
  if (day != NO_DATE) return day;
  day = UtcDate::Today().ToShortText();
  KitPrefs::WriteString(PLAYER_FIRST_DAY, day);
  return day;
}

bool VTManager::IsPlayerRetentionDay(int day) {
  std::string stored = GetPlayerFirstDay();
  std::optional<UtcDate> first = UtcDate::Parse(stored);
  if (!first) {
    if (!_firstDayWarned)
      Log::Warning("[Kestrix] VTManager : the stored first day '" + stored.substr(0, 32) +
                   "' is not a date (yyyy-MM-dd); no retention event");
    _firstDayWarned = true;
    return false;
  }
  return first->AddDays(day).ToShortText() == UtcDate::Today().ToShortText();
}
