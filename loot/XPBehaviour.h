// XPBehaviour: the player's level within a run. "Xp" pickups raise the experience account;
// when it reaches the next threshold the level goes up by one, the upgrade-point account is
// credited and the experience account starts again from 0 (what lies beyond the threshold is
// dropped). The level is observable: the player controller and the experience bar listen.
// Every start of a run goes back to level 1.
#pragma once

#include "foundation/VTBehaviour.h"
#include "foundation/VtEvent.h"
#include "loot/XpCurve.h"
#include "runtime/core/Fields.h"

class CurrencySO;

class XPBehaviour : public VTBehaviour {
  COMPONENT(XPBehaviour)

 public:
  /// A tracker reads level 1 from the start, so the first reset raises no change.
  XPBehaviour() { levelHandle.SetValue(1); }

  /// The current level and its change event (raised only on a real change).
  VtEvent<int> levelHandle;
  /// The experience account (its Name is "Xp").
  CurrencySO* xp = nullptr;
  /// The upgrade-point account credited at each level gained.
  CurrencySO* upoint = nullptr;
  /// Upgrade points per level gained.
  int upointPerLevel = 1;
  /// Experience needed to reach a level from the one below, by level.
  XpCurve xpCurve;

  void Describe(Fields& f) override;
  /// Listens to the experience account and the game state; reports to the run summary.
  void OnCreate() override;
  /// Starts the first progression once every object exists.
  void OnStart() override;

  int level() const { return levelHandle.Value(); }
  /// Writes the level; its listeners run at once if it changed.
  void SetLevel(int value) { levelHandle.SetValue(value); }
  /// Progress towards the next level, 0 .. below 1 between level-ups.
  float percent() const;
  /// Experience needed for the next level.
  int xpToLevel() const { return _xpToLvl; }
  /// Experience collected since the run started (what level-ups discard included).
  int xpCollected() const { return _collected; }

 private:
  void Reset();
  int NextThreshold() const;
  void OnXPChange(int amount);

  int _xpToLvl = 1;
  int _lastXp = 0;
  int _collected = 0;
};
