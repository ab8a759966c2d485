// DataManager: the game's own persistent data — the player's level, a pseudonym, the chosen
// character and per-character unlock flags — registered as DATAMANAGER. It raises onSave when
// the application is paused or quits.
#pragma once

#include <string>

#include "foundation/Action.h"
#include "game/ADataManager.h"
#include "game/BestRuns.h"

class DataManager : public ADataManager {
  COMPONENT(DataManager)

 public:
  static inline const std::string PSEUDO = "PSEUDO";
  static inline const std::string LEVEL = "LEVEL";
  static inline const std::string NUMCHARACTER = "NUMCHARACTER";
  /// The best runs and best values (JSON text), and how many times they were written.
  static inline const std::string BEST_RUNS = "BEST_RUNS";
  static inline const std::string BEST_RUNS_WRITES = "BEST_RUNS_WRITES";
  /// Set once the player has steered: the first-run hint never shows again.
  static inline const std::string STEERED = "STEERED";
  static constexpr int DEFAULT_LEVEL = 1;

  DataManager() : ADataManager("", 1) {}

  void OnCreate() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;

  /// The stored level (1 on a fresh install).
  int GetLevel() const;
  /// Stores and returns the level + 1.
  int NextLevel();
  /// Stores and returns the level − 1, never below DEFAULT_LEVEL.
  int PrevLevel();
  std::string GetPseudo() const;
  void SetPseudo(const std::string& pseudo);
  /// The chosen character, -1 when none.
  int GetNumCharacter() const;
  void SetNumCharacter(int num);
  void UnlockNumCharacter(int num);
  /// Unlocks character 0 first (it is always unlocked), then tells whether `num` is unlocked.
  bool IsUnlockNumCharacter(int num);

  /// The best runs kept so far (none on a fresh install; unreadable entries left out).
  BestRuns GetBestRuns() const;
  /// Records a finished run among the best runs and writes it to disk at once, twice, so that
  /// the backup holds it as well: a file damaged later still has it in its backup. Returns the
  /// run's place among the kept runs from 0, or -1 when it is not kept.
  int AddBestRun(const RunRecord& run);
  /// Whether the player has ever steered.
  bool HasSteered() const;
  void SetSteered();

  /// Raised on pause and quit.
  Action<>& onSave() { return _onSave; }

 private:
  void Save() { _onSave.Invoke(); }
  Action<> _onSave;
};
