/*
 * Derives the level of a run from changes of the experience account. Each rise adds to the run's
 * total, and reaching the threshold raises the level, credits points and empties the account.
 * Entering the Playing state goes back to level 1 with an empty account.
 */
#include "loot/XPBehaviour.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"

REGISTER_COMPONENT(XPBehaviour, 0);

void XPBehaviour::Describe(Fields& f) {
  f.Required("xp", xp);
  f.Required("upoint", upoint);
  f.Range("upointPerLevel", upointPerLevel, 0, 1000000);
  f.Required("xpCurve", xpCurve);
}

void XPBehaviour::OnCreate() {
  VTBehaviour::OnCreate();
  if (xp)
    xp->handle.AddListener(this, &XPBehaviour::OnXPChange);
  else
    Log::Error("XPBehaviour: no experience account; the level never rises");
  if (Game* g = game())
    g->onStateChange().Add(this, [this](Game::States s) {
      if (s == Game::States::Playing) Reset();
    });
  Ref<XPBehaviour> self(this);
  // The provider tests its Ref on each call, so it reports nothing once this component is gone.
  RunSummary::AddProvider([self] {
    if (!self) return;
    RunSummary::SetJson("level", self->level());
    RunSummary::SetJson("xp", self->xpCollected());
    RunSummary::SetJson("upgradePoints", self->upoint ? self->upoint->amount() : 0);
  });
}

void XPBehaviour::OnStart() {
  Reset();
}

float XPBehaviour::percent() const {
  int amount = xp ? xp->amount() : 0;
  return static_cast<float>(amount) / static_cast<float>(_xpToLvl);
}

int XPBehaviour::NextThreshold() const {
  // Loading rejects curves that reach 0; one built in code must still never level up on 0.
  return std::max(1, xpCurve.Threshold(level()));
}

void XPBehaviour::Reset() {
  // The level is written first because NextThreshold reads it.
  SetLevel(1);
  _xpToLvl = NextThreshold();
  _collected = 0;
  _lastXp = 0;
  if (xp) xp->SetAmount(0);
}

void XPBehaviour::OnXPChange(int amount) {
  // Only rises count, so emptying the account leaves the total alone. With a threshold of 10,
  // going from 8 to 13 adds 5, gains one level and drops the surplus 3.
  if (amount > _lastXp) _collected += amount - _lastXp;
  _lastXp = amount;
  if (amount < _xpToLvl) return;
  // The level listeners run inside this write, before the points and the new threshold.
  SetLevel(level() + 1);
  if (upoint) upoint->Add(upointPerLevel);
  _xpToLvl = NextThreshold();
  if (xp) xp->SetAmount(0);
}
