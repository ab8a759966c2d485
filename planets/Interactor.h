// Interactor: the player's list of interactables in reach, in order of arrival. The first entry
// is the one an interaction goes to; the HUD's interact button listens to the count.
#pragma once

#include <vector>

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"

class AInteractable;

class Interactor : public VTBehaviour {
  COMPONENT(Interactor)

 public:
  /// Room for a few planets in reach at once, so the first landing takes no heap.
  void OnCreate() override;

  /// Raised with the number of interactables now in reach, each time the list changes.
  Action<int>& onInteractionChanged() { return _onInteractionChanged; }

  /// Appends `x` if it is alive and not listed yet, then raises the count; else nothing.
  void RegisterInteractable(AInteractable* x);
  /// Removes `x` if it is alive and listed, then raises the count; else nothing.
  void UnregisterInteractable(AInteractable* x);
  /// Interacts with the first entry; drops it afterwards when it is no longer usable.
  void Interact();
  /// False when nothing is in reach, else whether the first entry can interact now.
  bool CanInteract();
  /// The first entry; the list must not be empty.
  AInteractable* Current();
  /// Empties the list without raising the count.
  void Reset() { _interactables.clear(); }

  /// Interactables in reach (entries destroyed meanwhile are dropped first).
  int count();

 private:
  void DropDead();
  void Raise() { _onInteractionChanged.Invoke(static_cast<int>(_interactables.size())); }

  Action<int> _onInteractionChanged;
  std::vector<Ref<AInteractable>> _interactables;
};
