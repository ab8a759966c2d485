// PickerLayout: a group of pickers of which at most one is chosen. A tap on a picker's button
// chooses it: it is told Select, every other UnSelect, and onPickerUpdated reports the choice.
// Cancel clears the choice (every picker Reset, then the event with none).
#pragma once

#include <vector>

#include "foundation/Action.h"
#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class APicker;

class PickerLayout : public UIElement {
  COMPONENT(PickerLayout)

 public:
  /// The pickers, in order; authored.
  std::vector<Ref<APicker>> pickers;

  /// Serialised: pickers (required).
  void Describe(Fields& f) override;
  /// Wires each picker's button to choosing that picker.
  void OnCreate() override;

  /// Chooses `chosen`: Select on it, UnSelect on every other in order, then onPickerUpdated.
  void Select(APicker* chosen);
  /// Clears the choice: Reset on every picker in order, then onPickerUpdated with none.
  void Cancel();
  /// Raised with the chosen picker, or nullptr after Cancel.
  Action<APicker*>& onPickerUpdated() { return _onPickerUpdated; }
  /// The chosen picker, or nullptr.
  APicker* chosen() const { return _chosen.Get(); }

 private:
  Action<APicker*> _onPickerUpdated;
  Ref<APicker> _chosen;
};
