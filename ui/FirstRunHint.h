// FirstRunHint: the first run's hint over the HUD — drag to steer, the turrets fire by
// themselves. It shows at the start of every run until the player first steers; from then on
// (stored in the preferences) it never shows again.
#pragma once

#include "game/Game.h"
#include "game/UIElement.h"
#include "player/InputArea.h"
#include "runtime/core/Fields.h"

class Joystick;

class FirstRunHint : public UIElement {
  COMPONENT(FirstRunHint)

 public:
  /// Real seconds of the fade once the player steers.
  static constexpr float FADE_TIME = 0.4f;

  /// The stick whose first steer puts the hint away; the game panel's when not authored.
  Ref<Joystick> joystick;

  /// Serialised: joystick.
  void Describe(Fields& f) override;
  /// Listens to the game's state; starts hidden.
  void OnCreate() override;
  /// Listens to the stick once every object exists.
  void OnStart() override;

 private:
  void OnStateChanged(Game::States state);
  void OnSteer(Vec2 direction, InputArea::State state);
};
