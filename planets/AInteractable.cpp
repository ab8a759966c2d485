/*
 * Links trigger contacts with the player's hull to the Interactor's list: entering registers the
 * object, while leaving or being disabled unregisters it.
 */
#include "planets/AInteractable.h"

#include "planets/Interactor.h"
#include "player/Player.h"
#include "runtime/physics/Collider.h"

void AInteractable::Describe(Fields& f) {
  f("isAnimated", isAnimated);
}

void AInteractable::Interact() {
  UpdateUsable();
}

bool AInteractable::IsPlayerHull(const Collider& other) {
  Player* p = player();
  const Transform* parent = other.gameObject().transform().parent();
  // A true result also means player() is not null, which lets both trigger handlers use it without
  // a test of their own.
  return p && parent == &p->transform();
}

void AInteractable::OnTriggerEnter(Collider& other) {
  if (!IsPlayerHull(other)) return;
  if (Interactor* i = player()->interactor.Get()) i->RegisterInteractable(this);
}

void AInteractable::OnTriggerExit(Collider& other) {
  if (!IsPlayerHull(other)) return;
  if (Interactor* i = player()->interactor.Get()) i->UnregisterInteractable(this);
}

void AInteractable::OnDisable() {
  Player* p = player();
  if (Interactor* i = p ? p->interactor.Get() : nullptr) i->UnregisterInteractable(this);
}
