/*
 * Keeps the fight events in one shared set, built on first access and deleted by the reset hook,
 * so listeners must subscribe again after a reset.
 */
#include "combat/CombatEvents.h"

#include "runtime/core/Runtime.h"

namespace {
struct Events {
  Action<Vec3> shot;
  Action<Vec3, float> hit;
  Action<Vec3, float> criticalHit;
  Action<Vec3> death;
  Action<float> dealt;
  Action<float> taken;
};
// Returns the pointer by reference, so Get and Reset can replace it.
Events*& Current() {
  static Events* events = nullptr;
  return events;
}
Events& Get() {
  if (!Current()) Current() = new Events();
  return *Current();
}
void Reset() {
  // Deleting null does nothing, so a reset before first use works; references handed out earlier
  // dangle from here on.
  delete Current();
  Current() = nullptr;
}
}  // namespace

REGISTER_RESET_HOOK(CombatEvents, Reset);

Action<Vec3>& CombatEvents::onShot() {
  return Get().shot;
}
Action<Vec3, float>& CombatEvents::onHit() {
  return Get().hit;
}
Action<Vec3, float>& CombatEvents::onCriticalHit() {
  return Get().criticalHit;
}
Action<Vec3>& CombatEvents::onDeath() {
  return Get().death;
}
Action<float>& CombatEvents::onPlayerDealt() {
  return Get().dealt;
}
Action<float>& CombatEvents::onPlayerTaken() {
  return Get().taken;
}
