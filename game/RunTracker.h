// RunTracker: keeps the record of the run being played — time, kills, levels and their times,
// hulls, upgrades bought and owned, waves and their kills, planets used, damage dealt and taken —
// and files it when the run ends: the results screens read it, the best runs in the preferences
// get it, and the balance report reads every run of a launch.
#pragma once

#include <vector>

#include "foundation/Singleton.h"
#include "game/Game.h"
#include "game/RunRecord.h"

class UpgradeSO;

class RunTracker : public Singleton<RunTracker> {
  COMPONENT(RunTracker)

 public:
  /// Listens to the game's state and to the fight's damage events.
  void OnCreate() override;
  /// Listens to the player's purchases.
  void OnStart() override;
  /// Counts the run's time, levels, hulls and kills per wave while a run is played.
  void OnUpdate() override;

  /// The run being played (outcome Playing), or the last one filed.
  const RunRecord& current() const { return _current; }
  /// The runs filed since the launch, oldest first.
  const std::vector<RunRecord>& finished() const { return _finished; }
  /// The last filed run's place among the best runs from 0, or -1 when it was not kept.
  int lastPlace() const { return _lastPlace; }
  /// Every filed run, then the one being played (if any), as the balance report reads them.
  nlohmann::json RecordsJson() const;

 private:
  void OnStateChanged(Game::States state);
  void Begin();
  void File(RunRecord::Outcome outcome);
  void TakeFinalFacts();
  void FillEndFacts(RunRecord& r) const;
  void OnBought(const UpgradeSO* upgrade);
  void TrackHull();
  void TrackWaves();

  RunRecord _current;
  std::vector<std::string> _nameRoom;  // names with room made at the run's start, one a purchase
  std::vector<RunRecord> _finished;
  bool _playing = false;
  int _lastPlace = -1;
  int _hullIndex = -1;
  int _waveKillBase = 0;
};
