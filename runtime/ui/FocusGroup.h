// FocusGroup: a panel whose buttons the keyboard walks — Tab and Shift+Tab in their hierarchy
// order, the arrow keys (and a gamepad's d-pad) to the nearest button that way — and which shows
// where the focus is: its `ring` (an outline graphic, drawn over the panel's buttons) is laid
// round the focused button while the keyboard is in use, and hidden after a pointer press.
// While several groups are active, the most recently enabled one leads.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class Button;
class RectTransform;

class FocusGroup : public Component {
  COMPONENT(FocusGroup)

 public:
  /// The outline laid round the focused button; a child of the group drawn after its buttons.
  Ref<RectTransform> ring;
  /// Reference pixels the ring stands off the button's edge.
  float padding = 14;

  /// Serialised: ring, padding.
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  /// Lays the ring round the focused button, or hides it.
  void OnLateUpdate() override;

  /// Whether `button` lies inside this group's object.
  bool Holds(const Button& button) const;
  /// The leading group: the most recently enabled one still active, or null.
  static FocusGroup* Leading();

 private:
  void ShowRing(bool show);

  uint64_t _order = 0;
};
