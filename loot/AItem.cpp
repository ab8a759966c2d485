/*
 * Holds a new pickup's collider off until a short countdown ends, then enables it and disables the
 * component itself.
 */
#include "loot/AItem.h"

#include "loot/ItemSO.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/Collider.h"

REGISTER_COMPONENT(AItem, 0);

void AItem::Describe(Fields& f) {
  f.Required("settings", settings);
  f("coll", coll);
}

void AItem::OnCreate() {
  VTBehaviour::OnCreate();
  if (!coll) coll = GetComponent<Collider>();
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  _arm = ARM_TIME;
  // Scheduled here because OnUpdate stops running once the pickup is armed.
  Destroy(&gameObject(), LIFETIME);
}

void AItem::OnUpdate() {
  _arm -= Time::deltaTime();
  if (_arm > 0) return;
  if (Collider* c = coll.Get()) c->SetEnabled(true);
  SetEnabled(false);
}
