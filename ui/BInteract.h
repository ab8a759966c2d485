// BInteract: the HUD's interact button. It shows, pulsing, while the ship can land on something;
// a tap (or the Interact key, E) makes the player interact. When nothing can be interacted with
// the button shakes and the device gives a light pulse.
#pragma once

#include "game/UIElement.h"
#include "runtime/core/Fields.h"
#include "runtime/tween/Tween.h"

class Button;
class Interactor;
class Text;

class BInteract : public UIElement {
  COMPONENT(BInteract)

 public:
  /// Seconds of one pulse, and how far the label and the button grow in it.
  static constexpr float PULSE_TIME = 1.0f;
  static constexpr float LABEL_PULSE = 0.1f;
  static constexpr float BUTTON_PULSE = 0.3f;
  /// The refusal shake: seconds, strength (UI units), vibrato, randomness (degrees).
  static constexpr float SHAKE_TIME = 0.3f;
  static constexpr float SHAKE_STRENGTH = 20;
  static constexpr int SHAKE_VIBRATO = 20;
  static constexpr float SHAKE_RANDOMNESS = 90;

  Ref<Button> bInteract;
  Ref<Text> tInteract;
  /// The ship's interactor; authored.
  Ref<Interactor> interactor;

  void Describe(Fields& f) override;
  /// Starts the pulses, hides the button and label, and listens to the button and the
  /// interactor's count.
  void OnCreate() override;
  /// Shows the button at once if something is already in reach.
  void OnEnable() override;
  /// The Interact key presses the button while it is shown and the game runs.
  void OnUpdate() override;

  /// Shows the label and the button when `count` is above 0, hides them otherwise.
  void OnInteractionChanged(int count);
  /// The tap: interacts when the player's interactor can, else shakes and pulses the device.
  void OnClick();

 private:
  void Refuse();
  /// Light haptic impulse (LightImpact, delta 0.01, empty key): the services hub's vibration
  /// manager plays it once the hub has one; until then the call does nothing.
  static void LightImpact();
  void SetShown(bool shown);
  void MakeTextsReady();

  Tween _shake;
};
