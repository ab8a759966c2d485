// MapGoal: what wins a map. On a map template's root it names the waves to live through and,
// optionally, a number of kills; once both are reached while a run is played, the game enters
// Win. A map without it plays on until the ship is lost. Maps drawn at random once the
// numbered maps are used up stay endless: their goal is switched off.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class MapGoal : public VTBehaviour {
  COMPONENT(MapGoal)

 public:
  /// Waves to live through: the goal's time is waves x the scheduler's timeBeforeTwoWaves.
  int waves = 1;
  /// Kills by the player needed as well; 0 for none.
  int kills = 0;

  /// Serialised: waves, kills.
  void Describe(Fields& f) override;
  /// Switches the goal off on a map drawn at random.
  void OnCreate() override;
  /// Wins the run once the goal is met during Playing.
  void OnUpdate() override;

  /// False on a map drawn at random past the numbered maps (it plays endlessly).
  bool active() const { return _active; }
  /// Waves lived through so far in the run being played.
  int wavesDone() const;
  /// The player's kills in the run being played.
  int killsDone() const;
  /// True when both targets are reached.
  bool Met() const;

 private:
  bool _active = true;
};
