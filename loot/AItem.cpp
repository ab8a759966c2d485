#include "loot/AItem.h"

#include "foundation/TimerManager.h"
#include "loot/ItemSO.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/Collider.h"

REGISTER_COMPONENT(AItem, 0);

void AItem::Describe(Fields& f) {
  f("settings", settings);
  f("coll", coll);
}

void AItem::OnCreate() {
  VTBehaviour::OnCreate();
  if (!coll) coll = GetComponent<Collider>();
  if (Collider* c = coll.Get()) c->SetEnabled(false);
  Ref<AItem> self(this);
  _arm = TimerManager::Begin(ARM_TIME, [self] {
    if (self && self->coll) self->coll->SetEnabled(true);
  });
  Destroy(&gameObject(), LIFETIME);
}

void AItem::OnDestroy() {
  TimerManager::Stop(_arm);
  _arm.reset();
  VTBehaviour::OnDestroy();
}
