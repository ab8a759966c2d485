// BDash: the HUD's dash button. It holds the dash charges: a click (or the Space key, or the
// gamepad's south button, which press this same button) spends one and dashes; charges come
// back one every COOLDOWN seconds of game time until the player's capacity is full, and the
// cooldown image fills down meanwhile. Hidden while the player has no dash.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"

class Button;
class Image;
class Text;

class BDash : public UIElement {
  COMPONENT(BDash)

 public:
  /// Seconds to recover one dash charge.
  static constexpr float COOLDOWN = 6.0f;

  Ref<Button> button;
  /// Covers the button while a charge recovers: its fill is the share of the wait left.
  Ref<Image> iCooldown;
  /// The charges held.
  Ref<Text> tAmount;

  void Describe(Fields& f) override;
  /// Listens to the button and to the player's dash capacity, then hides itself.
  void OnCreate() override;
  /// Presses the button for the dash key, then recovers charges while fewer than the capacity.
  void OnUpdate() override;

  /// Dash charges available.
  int amount() const { return _amount; }
  /// Seconds left until the next charge.
  float timer() const { return _timer; }

 private:
  void OnMaxDashChanged(int maxDash);
  void OnClick();
  void ShowAmount();
  int MaxDash() const;

  int _amount = 0;
  float _timer = COOLDOWN;
};
