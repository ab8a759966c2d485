// AInteractable: the base of anything the player can interact with. While the player's hull is
// inside the object's trigger, the object is listed by the player's Interactor, and the HUD's
// interact button shows.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class AInteractable : public VTBehaviour {
 public:
  /// Authored flag kept with the object; no behaviour reads it.
  bool isAnimated = true;

  /// False makes the interactor drop this entry after interacting with it.
  bool isUsable() const { return _isUsable; }

  void Describe(Fields& f) override;

  /// Does the interaction; the base only refreshes isUsable.
  virtual void Interact();
  /// Whether an interaction can happen now; true here.
  virtual bool CanInteract() { return true; }
  /// Sets isUsable after an interaction.
  virtual void UpdateUsable() = 0;

  /// The player's hull entered the trigger: lists this with the player's interactor.
  void OnTriggerEnter(Collider& other) override;
  /// The player's hull left the trigger: unlists this.
  void OnTriggerExit(Collider& other) override;
  /// A disabled or destroyed interactable leaves the player's list, so no button offers it.
  void OnDisable() override;

 protected:
  void SetUsable(bool usable) { _isUsable = usable; }
  /// True when `other` belongs to the player's hull (a direct child of the player's object).
  static bool IsPlayerHull(const Collider& other);

 private:
  bool _isUsable = true;
};
