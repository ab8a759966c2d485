// VTManager: the services hub. One lives for the whole process: it finds the kit's managers in
// its own hierarchy and hands them out, counts launches and games, records the day of the first
// launch, raises the day-1 retention and twentieth-launch attribution events, and forwards the
// game's start and end reports to analytics and the kit's data store.
//
// Manager slots are filled in the creation step by looking up each manager's class name in the
// hub's hierarchy, so a manager class added later is found as soon as it is registered and
// placed under the hub. A slot reads as the manager's type where its header is included.
#pragma once

#include <memory>
#include <string>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"
#include "services/ABTestingManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/BaseManager.h"
#include "services/GdprManager.h"
#include "services/I18nManager.h"
#include "services/MmpManager.h"
#include "services/NoInternetManager.h"
#include "services/PushNotificationManager.h"
#include "services/RateManager.h"
#include "services/RequestManager.h"
#include "services/SettingManager.h"
#include "services/SoundManager.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VibrationManager.h"

class SocialManager;

class VTManager : public BaseManager {
  COMPONENT(VTManager)

 public:
  static inline Ref<VTManager> instance;
  static inline const std::string VERSION = "0.1.0";
  static inline const std::string PLAYER_LAUNCH_COUNT = "VT_PLAYER_LAUNCH_COUNT";
  static inline const std::string PLAYER_GAME_COUNT = "VT_PLAYER_GAME_COUNT";
  static inline const std::string PLAYER_FIRST_DAY = "VT_PLAYER_FIRST_DAY";
  static inline const std::string PLAYER_RETENTION_D = "VT_PLAYER_RETENTION_D";
  /// The stored first day before it is known.
  static inline const std::string NO_DATE = "NoDate";

  /// The authored configuration ("@Config/VTConfig"), required in a scene; a hub made in code
  /// without one runs on the configuration's initial values.
  const VTConfig* vtConfigAsset = nullptr;
  /// The configuration in use: the hub's copy of the asset, debug switches cleared outside
  /// development builds. Set in the creation step.
  VTConfig* vtConfig = nullptr;

  // The kit's managers, found in the hub's hierarchy on creation (empty when absent).
  RegistryRef<VTDataManager> dataManager;
  RegistryRef<ABTestingManager> abTestingManager;
  RegistryRef<AdsManager> adsManager;
  RegistryRef<AnalyticsManager> analyticsManager;
  RegistryRef<SocialManager> socialManager;
  RegistryRef<GdprManager> gdprManager;
  RegistryRef<I18nManager> i18nManager;
  RegistryRef<MmpManager> mmpManager;
  RegistryRef<NoInternetManager> noInternetManager;
  RegistryRef<PushNotificationManager> pushNotificationManager;
  RegistryRef<RateManager> rateManager;
  RegistryRef<RequestManager> requestManager;
  RegistryRef<SettingManager> settingManager;
  RegistryRef<SoundManager> soundManager;
  RegistryRef<VibrationManager> vibrationManager;

  VTManager();
  ~VTManager() override;
  void Describe(Fields& f) override;
  /// Creation step: a second hub destroys itself before anything else; the first one finds its
  /// managers, counts the launch, schedules the launch and retention events and logs
  /// "[Kestrix] VTManager : Initialize !".
  void OnCreate() override;
  void OnDestroy() override;

  /// Whether this is the first launch of the installation.
  bool IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }
  /// The stored launch count.
  int GetPlayerLaunchCount() const;
  /// A game began at `level`; ignored while a game is already reported as started.
  void OnGameStarted(int level);
  /// The game ended; ignored unless one was reported as started. The game passes score 0.
  void OnGameFinished(bool levelComplete, float score);
  /// True between an accepted start report and its end report.
  bool HasGameStarted() const { return _hasGameStarted; }

  /// The day of the first launch as stored ("2025-03-14"), written with today the first time.
  std::string GetPlayerFirstDay();
  /// Whether today (UTC) is `day` days after the first launch day; false, with one warning,
  /// when the stored day cannot be read.
  bool IsPlayerRetentionDay(int day);

 private:
  void FindManagers();
  void ScheduleLaunchEvents();
  void SendWhenAttributionReady(const std::string& event);

  std::unique_ptr<VTConfig> _config;
  bool _hasGameStarted = false;
  bool _firstDayWarned = false;
};
