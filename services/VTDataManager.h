// VTDataManager: the services kit's persistent values — the player's sound, music and vibration
// switches, comfort choices (screen shake, flashes, damage numbers), consent answers, language,
// the advertising identifier, the first launch's time, and the counters of interstitials,
// rewarded ads, games played and won. When a counter reaches
// one of its milestones the store sends the attribution event named after it. Every key is
// stored as its text followed by the version 1 ("VIBRATION1"), beside the game's own store.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/Comfort.h"
#include "game/ADataManager.h"

class VTDataManager : public ADataManager {
  COMPONENT(VTDataManager)

 public:
  static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
  static inline const std::string VIBRATION = "VIBRATION";
  static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
  static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
  static inline const std::string BLUEFEN_REVENUE = "BLUEFEN_REVENUE";
  static inline const std::string LANGUAGE = "LANGUAGE";
  static inline const std::string GDPR_ADS = "GDPR_ADS";
  static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
  static inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
  static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
  static inline const std::string TIMESTAMP = "TIMESTAMP";
  static inline const std::string LEVEL_PLAYED = "LEVEL_PLAYED";
  static inline const std::string LEVEL_WON = "LEVEL_WON";
  static inline const std::string SCREENSHAKE = "SCREENSHAKE";
  static inline const std::string FLASHES = "FLASHES";
  static inline const std::string DAMAGENUMBERS = "DAMAGENUMBERS";
  static constexpr int DEFAULT_VIBRATION = 1;
  static constexpr int DEFAULT_SOUNDEFFECT = 1;
  static constexpr int DEFAULT_SOUNDMUSIC = 1;

  /// Counts at which an attribution event is sent (fixed).
  std::vector<int> interstitialsWatchedMilestones{10, 15, 20};
  std::vector<int> rewardedsWatchedMilestones{2, 5, 7};
  std::vector<int> levelPlayedMilestones{1, 5, 10, 20, 50};

  VTDataManager() : ADataManager("", 1) {}
  /// Creation step: the behaviour base's step, then stores the first launch's time if none is.
  void OnCreate() override;

  /// Now, in whole Unix seconds (from the device's UTC clock).
  int GetTimestamp() const;
  /// Seconds since the first creation of this store (clamped to the int range).
  int GetDiffTimestamp() const;

  std::string GetAdvertisingId() const;
  void SetAdvertisingId(const std::string& id);

  bool GetVibration() const;
  /// Stores the opposite of the vibration switch as 1 or 0.
  void ToggleVibration();
  void SetVibration(bool enable);
  bool GetSoundEffect() const;
  void ToggleSoundEffect();
  void SetSoundEffect(bool enable);
  bool GetSoundMusic() const;
  void ToggleSoundMusic();
  void SetSoundMusic(bool enable);

  /// The comfort choices (a damaged or out-of-range value reads as its default, with one
  /// warning): screen shake 0 off, 1 reduced, 2 full (default); flashes 0 reduced, 1 full
  /// (default); damage numbers 1 shown (default), 0 hidden.
  Comfort::Settings GetComfort() const;
  /// Steps the screen shake full → reduced → off → full.
  void CycleScreenShake();
  void SetScreenShake(Comfort::Shake shake);
  /// Switches flashes between full and reduced.
  void ToggleFlashes();
  void SetFlashes(Comfort::Flashes flashes);
  void ToggleDamageNumbers();
  void SetDamageNumbers(bool shown);
  /// The comfort choices of the hub's store, or the defaults without one (the source the kit
  /// installs for gameplay code).
  static Comfort::Settings CurrentComfort();

  /// The stored revenue table (empty when none, or when the stored text is not a table).
  std::map<std::string, double> GetBluefenRevenue() const;
  void SetBluefenRevenue(const std::map<std::string, double>& table);

  void SetLanguage(const std::string& lang);
  /// The chosen language, "EN" by default.
  std::string GetLanguage() const;
  /// Whether a language was ever stored.
  bool HasLanguage() const;

  void SetGdprAds(bool consent);
  bool GetGdprAds() const;
  void SetGdprAnalytics(bool analytics);
  bool GetGdprAnalytics() const;

  int GetInterstitialsNb() const;
  /// Counts one more interstitial shown; at 10, 15 and 20 sends "<n>_interstitials_watched".
  void IncrementInterstitialsNb();
  int GetRewardedsNb() const;
  /// Counts one more rewarded ad shown; at 2, 5 and 7 sends "<n>_rewardeds_watched".
  void IncrementRewardedsNb();

  int GetLevelPlayed() const;
  int GetLevelWon() const;
  /// Counts a finished game (and a won one when `win`), sends the played and reached milestones,
  /// then "level_finished".
  void IncrementLevelPlayed(bool win);

  /// Sends `value` + `endString` when `value` is one of `milestones`.
  void CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString);

 private:
  int ReadInt(const std::string& key, int def) const;
  bool ReadSwitch(const std::string& key, int def) const;
  int Increment(const std::string& key);
  void SendEvent(const std::string& name);

  std::vector<int> _levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50};
};
