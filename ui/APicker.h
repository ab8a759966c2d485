// APicker: one choosable element of a PickerLayout — a card, a tab — with the button that
// chooses it. The layout tells every picker whether it is the chosen one.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;

class APicker : public UIElement {
 public:
  /// The button that chooses this picker.
  Ref<Button> bPick;

  /// Serialised: bPick (required).
  void Describe(Fields& f) override;
  /// Shows this picker as the chosen one.
  virtual void Select() = 0;
  /// Shows this picker as not chosen while another one is.
  virtual void UnSelect() = 0;
  /// Back to the look before any choice, at once.
  virtual void Reset() = 0;
};
