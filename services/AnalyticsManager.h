// AnalyticsManager: the analytics session reporter. A session runs from the moment the
// application comes to the foreground until it goes to the background or quits. It counts named
// events (ad shows and clicks, custom game counters), records each game with its level, result
// and play time, collects ad revenue records, measures frame rates with and without a
// full-screen ad and the duration of the first frames; at its end the whole record, with the
// device and game facts, is posted as one JSON document to the analytics service.
//
// Delivery: nothing is sent while the analytics address is empty (one log line says so) or the
// player has refused analytics. A document is kept in the outbox until the service has taken
// it (a JSON answer with a success status); what the outbox holds is sent again at the next
// session end, and the quit waits a moment for the last post.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/AttributionService.h"
#include "services/BaseManager.h"

class AnalyticsOutbox;

class AnalyticsManager : public BaseManager {
  COMPONENT(AnalyticsManager)

 public:
  /// Every change of the session writes the session's JSON to the log.
  static inline bool SHOW_DEBUG = false;
  /// Number of first frames whose durations make up the load time.
  static constexpr int TIME_LOAD_NB = 10;
  /// Platform code of the desktop's reports (None 0, Ios 1, Android 2).
  static constexpr int DEVICE_PLATFORM = 2;
  /// Path of the session posts, after "analytics/".
  static inline const std::string SESSION_ACTION = "session";

  /// One game of the session.
  struct GameData {
    int level = 0;
    float score = 0;
    /// "WIN" or "LOSE"; empty (null in the document) while the game is open.
    std::string status;
    /// Milliseconds of game time from the start report to the end report.
    int playtime = 0;
  };
  /// One ad revenue record, as the ads manager builds it from a paid-revenue report.
  struct AdData {
    float revenue = 0;
    std::string country_code, network_name, ad_unit_id, network_placement, placement, creative_id;
  };
  /// The session's record.
  struct SessionData {
    std::string key;
    bool is_first = false;
    int nb_start = 0;
    int nb_win = 0;
    int nb_lose = 0;
    int playtime = 0;
    int time_load = 0;
    int time_no_ads = 0;
    int time_ads = 0;
    int fps = 0;
    int fps_no_ads = 0;
    int fps_ads = 0;
    std::string app_tracking_status;
    std::string push_notif_status;
    AttributionData attribution;
    std::string bundleID, mmp, mediation, installerName;
    std::map<std::string, int> events;
    std::vector<GameData> games;
    std::vector<AdData> ads_interstitial, ads_rewarded, ads_banner;
  };
  /// The application record: the document's top level.
  struct AppData {
    std::string device_key;
    int device_platform = DEVICE_PLATFORM;
    std::string device_advertising_id, device_model, device_os_version;
    int device_memory_size = 0;
    int device_processor_count = 0;
    int device_processor_frequency = 0;
    std::string device_processor_type, game_key, game_version, game_ab_testing, sdk_version;
    std::optional<SessionData> session;
  };

  AnalyticsManager();
  ~AnalyticsManager() override;
  /// Start step: the application record, the outbox, the first session.
  void OnStart() override;
  /// Frame accounting: load time of the first frames, then time with and without ads.
  void OnUpdate() override;
  /// Background ends the session (posted); coming back starts a new one.
  void OnApplicationPause(bool paused) override;
  /// Quit ends the session and waits a moment for its post.
  void OnApplicationQuit() override;

  /// The current session, made first when there is none.
  SessionData& GetSession();
  /// Whether a session is open.
  bool HasSession() const { return _appData && _appData->session.has_value(); }
  /// The application record (null before the start step).
  const AppData* appData() const { return _appData.get(); }

  /// A game began at `level`: closes an open game's play time and opens a new record.
  void OnGameStarted(int level);
  /// The open game ended; nothing when none is open.
  void OnGameFinished(bool win, float score);
  /// Adds `amount` to the session's counter `key`.
  void AddEvent(const std::string& key, int amount);
  /// Adds to "custom_event_<key>" when `key` is in 0..15; other keys are dropped.
  void AddCustomEvent(int key, int amount);
  void InterstitialShow() { AddEvent("interstitial_show", 1); }
  void InterstitialClick() { AddEvent("interstitial_click", 1); }
  void RewardedShow() { AddEvent("rewarded_show", 1); }
  void RewardedClick() { AddEvent("rewarded_click", 1); }
  void BannerShow() { AddEvent("banner_show", 1); }
  void BannerClick() { AddEvent("banner_click", 1); }
  /// Milliseconds of game time since `t` (game seconds), truncated.
  int GetPlaytime(float t) const;
  /// Frames per second over every counted frame, without a full-screen ad, with one: rounded
  /// to the nearest integer (halves to even), 0 when nothing was counted.
  float GetFps() const;
  float GetFpsNoAds() const;
  float GetFpsAds() const;

  /// The JSON text of an application record (with its session, if any), as it is posted; text
  /// that is not UTF-8 is written as U+FFFD.
  static std::string AppDocument(const AppData& app);
  /// The JSON text of a session record alone.
  static std::string SessionDocument(const SessionData& session);
  /// The JSON text of the application record, and of the session alone.
  std::string GetAppJson() const;
  std::string GetSessionJson() const;
  /// requestManager's address of "analytics/" + `action`.
  std::string GetUrlEmpty(const std::string& action) const;

  /// Starts a session when none is open.
  void StartSession();
  /// Ends the open session: fills its totals, posts it and drops it. Nothing when none is open.
  void EndSession();
  /// The documents waiting for delivery.
  const AnalyticsOutbox& outbox() const { return *_outbox; }

 private:
  void FillAppData();
  void CloseSession(SessionData& s);
  void Deliver(const std::string& key, const std::string& document);
  void SendOutbox();
  bool MayPost();
  void DebugLog() const;

  bool _onStart = false;
  std::unique_ptr<AppData> _appData;
  // Index of the open game in the session's games, and its start in game seconds.
  std::optional<size_t> _openGame;
  float _gamePlaytime = 0;
  float _sessionPlaytime = 0;
  double _timeLoad = 0;
  int _timeNb = 0;
  double _fpsNoAdsTime = 0;
  int _fpsNoAdsNb = 0;
  double _fpsAdsTime = 0;
  int _fpsAdsNb = 0;
  std::unique_ptr<AnalyticsOutbox> _outbox;
  std::set<std::string> _inFlight;
};
