/*
 * Credits an account through one observable write and zeroes it on load.
 */
#include "loot/CurrencySO.h"

REGISTER_DATA_ASSET(CurrencySO);

void CurrencySO::Add(int amount) {
  ItemSO::Add(amount);
  SetAmount(this->amount() + amount);
}

void CurrencySO::OnLoaded() {
  SetAmount(0);
}
