// VTManager: the services hub. It lives for the whole run, finds the kit's managers in its own
// hierarchy, counts launches and games, and takes the game's start and end reports.
#pragma once

#include <string>

#include "services/AdsManager.h"
#include "services/BaseManager.h"
#include "services/NoInternetManager.h"
#include "services/SettingManager.h"

class VTManager : public BaseManager {
  COMPONENT(VTManager)

 public:
  static inline Ref<VTManager> instance;
  static inline const std::string VERSION = "0.1.0";
  static inline const std::string PLAYER_LAUNCH_COUNT = "VT_PLAYER_LAUNCH_COUNT";
  static inline const std::string PLAYER_GAME_COUNT = "VT_PLAYER_GAME_COUNT";

  AdsManager* adsManager = nullptr;
  SettingManager* settingManager = nullptr;
  NoInternetManager* noInternetManager = nullptr;

  void OnCreate() override;
  void OnDestroy() override;

  /// A run began at `level`; ignored while a run is already reported as started.
  void OnGameStarted(int level);
  /// The run ended; ignored unless a run was reported as started.
  void OnGameFinished(bool levelComplete, float score);
  bool HasGameStarted() const { return _hasGameStarted; }
  /// Level given by the last accepted start report.
  int lastLevel() const { return _lastLevel; }

 private:
  bool _hasGameStarted = false;
  int _lastLevel = 0;
};
