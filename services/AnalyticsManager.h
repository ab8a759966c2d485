// AnalyticsManager: the analytics session reporter. It keeps the current session's record —
// named counters (ad shows and clicks, custom game counters), the games played with their level,
// result and play time, and the ad revenue records per format — fed by the hub's game reports
// and the ads manager's callbacks. Posting sessions to the web service is not done here yet.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/BaseManager.h"

class AnalyticsManager : public BaseManager {
  COMPONENT(AnalyticsManager)

 public:
  /// One game of the session.
  struct GameData {
    int level = 0;
    float score = 0;
    /// "WIN" or "LOSE"; empty while the game is open.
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
    int nb_start = 0;
    int nb_win = 0;
    int nb_lose = 0;
    std::map<std::string, int> events;
    std::vector<GameData> games;
    std::vector<AdData> ads_interstitial, ads_rewarded, ads_banner;
  };

  /// The current session, made first when there is none.
  SessionData& GetSession();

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

 private:
  std::optional<SessionData> _session;
  // Index of the open game in the session's games, and its start in game seconds.
  std::optional<size_t> _openGame;
  float _gamePlaytime = 0;
};
