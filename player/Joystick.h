// Joystick: the virtual stick. The touch-down point becomes the base and the finger the handle;
// every accepted pointer notification, every change of game state away from Playing and the
// disabling of the stick send one onJoystickUpdated(direction, phase), the direction a unit
// vector in screen axes (x right, y up) or zero. Keys and a gamepad stick steer it too, and
// steering already held when a run starts counts from its first frame.
#pragma once

#include "player/InputArea.h"
#include "runtime/core/Fields.h"

class Image;

class Joystick : public InputArea {
  COMPONENT(Joystick)

 public:
  /// True: the base stays where the finger touched down; false: it trails a far finger.
  bool fix = false;
  /// Whether the base and handle images are shown and moved.
  bool visible = true;
  Ref<Image> iJoystickBase;
  Ref<Image> iJoystickHandle;
  /// Handle and base points in screen pixels; last direction sent.
  Vec2 focus{0, 0};
  Vec2 startFocus{0, 0};
  Vec2 direction{0, 0};

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnDisable() override;

  /// Largest distance between base and handle: 100 pixels on a 2688-pixel-high screen.
  static float DISTANCE_MAX();
  Action<Vec2, State>& onJoystickUpdated() { return _onJoystickUpdated; }
  /// Clamps base and handle, computes the direction and raises onJoystickUpdated.
  void UpdateJoystick(State state);
  /// Places the two images at handle and base and shows them unless `state` is Ended.
  void UpdateUI(State state);

 private:
  void OnInputUpdated(const PointerEventData& pointer, State state);
  void OnGameStateChanged(int state);
  void OnSteer(Vec2 steer, int phase);

  Action<Vec2, State> _onJoystickUpdated;
};
