// DataManager: the game's own persistent data — the player's level, a pseudonym, the chosen
// character and per-character unlock flags — registered as DATAMANAGER. It raises onSave when
// the application is paused or quits.
#pragma once

#include <string>

#include "foundation/Action.h"
#include "game/ADataManager.h"

class DataManager : public ADataManager {
  COMPONENT(DataManager)

 public:
  static inline const std::string PSEUDO = "PSEUDO";
  static inline const std::string LEVEL = "LEVEL";
  static inline const std::string NUMCHARACTER = "NUMCHARACTER";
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

  /// Raised on pause and quit.
  Action<>& onSave() { return _onSave; }

 private:
  void Save() { _onSave.Invoke(); }
  Action<> _onSave;
};
