// CurrencySO: an account of the game — experience, upgrade points, any currency a loot table
// names. Its amount is an observable value: every real change raises the handle's event with the
// new amount (the experience tracker, the HUD's counters listen); writing the amount it already
// holds raises nothing. Accounts live in memory only and start at 0 when the asset is loaded.
#pragma once

#include "foundation/VtEvent.h"
#include "loot/ItemSO.h"

class CurrencySO : public ItemSO {
  DATA_ASSET(CurrencySO)

 public:
  /// The amount and its change event. Spenders write `amount` directly.
  VtEvent<int> handle;

  /// The current amount.
  int amount() const { return handle.Value(); }
  /// Writes the amount; listeners run at once if it changed.
  void SetAmount(int value) { handle.SetValue(value); }

  /// The base credit step, then raises the amount by `amount` in one write (one change event).
  void Add(int amount) override;
  /// A freshly loaded account holds 0.
  void OnLoaded() override;
};
