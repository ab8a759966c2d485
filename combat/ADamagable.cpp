/*
 * Routes damage, healing and the refill on enabling through SetHealth, so sHealth listeners hear
 * them all.
 */
#include "combat/ADamagable.h"

#include <algorithm>

void ADamagable::Damage(float damage) {
  SetHealth(health() - damage);
}

void ADamagable::Heal(float amount) {
  // At 90 of 100, an amount of 25 heals 10; at 120 of 100 it gives -20.
  const float healed = std::min(amount, maxHealth - health());
  SetHealth(health() + healed);
  healTaken.Invoke(healed);
}

void ADamagable::OnCreate() {
  VTBehaviour::OnCreate();
  coll = GetComponent<Collider>();
}

void ADamagable::OnEnable() {
  SetHealth(maxHealth);
}

void ADamagable::Describe(Fields& f) {
  f("maxHealth", maxHealth);
}
