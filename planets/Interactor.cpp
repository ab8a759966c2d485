/*
 * Keeps the interactables in reach in order of arrival and sends an interaction to the front one.
 * Interact and the queries run DropDead first, so they work on live entries, and a change made
 * here is announced through Raise.
 */
#include "planets/Interactor.h"

#include <algorithm>

#include "planets/AInteractable.h"

REGISTER_COMPONENT(Interactor, 0);

namespace {
// Planets stand apart: more than a few in reach at once is rare.
constexpr size_t ROOM = 4;

bool Lists(const std::vector<Ref<AInteractable>>& list, const AInteractable* x) {
  return std::any_of(list.begin(), list.end(), [x](const Ref<AInteractable>& r) { return r == x; });
}
}  // namespace

void Interactor::OnCreate() {
  VTBehaviour::OnCreate();
  _interactables.reserve(ROOM);
}

void Interactor::RegisterInteractable(AInteractable* x) {
  Ref<AInteractable> ref(x);
  // A second registration is ignored, so one removal is enough to unlist an entry.
  if (!ref || Lists(_interactables, x)) return;
  _interactables.push_back(ref);
  Raise();
}

void Interactor::UnregisterInteractable(AInteractable* x) {
  Ref<AInteractable> ref(x);
  if (!ref || !Lists(_interactables, x)) return;
  // The remaining entries keep their order, so the next to have arrived moves to the front.
  _interactables.erase(std::remove(_interactables.begin(), _interactables.end(), ref),
                       _interactables.end());
  Raise();
}

void Interactor::DropDead() {
  // Interactables unlist themselves when disabled; this only guards against one that could not.
  auto dead = std::remove_if(_interactables.begin(), _interactables.end(),
                             [](const Ref<AInteractable>& r) { return !r; });
  // Stops before Raise, so a query that drops nothing tells the listeners nothing.
  if (dead == _interactables.end()) return;
  _interactables.erase(dead, _interactables.end());
  Raise();
}

void Interactor::Interact() {
  DropDead();
  if (_interactables.empty()) return;
  _interactables.front()->Interact();
  // The interaction may have changed the list, so the front is looked up afresh from here on.
  DropDead();
  if (!_interactables.empty() && !_interactables.front()->isUsable()) {
    _interactables.erase(_interactables.begin());
    Raise();
  }
}

bool Interactor::CanInteract() {
  DropDead();
  return !_interactables.empty() && _interactables.front()->CanInteract();
}

AInteractable* Interactor::Current() {
  DropDead();
  return _interactables.empty() ? nullptr : _interactables.front().Get();
}

int Interactor::count() {
  DropDead();
  return static_cast<int>(_interactables.size());
}
