// AutoPilot: the bot behind --autoplay. It plays through the same doors a player uses: it taps
// the menu buttons (Play, Retry, Next) and steers with a finger on the touch area, so the whole
// input path runs. While playing it wanders: a fresh heading every few seconds, now and then a
// lifted finger to coast, and a turn back towards the origin once it strays past its leash.
// Its draws come from the seeded generator, so a run with --seed repeats exactly.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class AutoPilot : public Component {
  COMPONENT(AutoPilot)

 public:
  /// Pointer id of the bot's finger; kept apart from the mouse, fingers and input scripts.
  static constexpr int POINTER_ID = 77;

  /// Real seconds a menu is shown before its button is tapped.
  float menuDelay = 1;
  /// Seconds between heading changes: [min, max].
  Vec2 turnInterval{1.5f, 4};
  /// Chance that a heading change lifts the finger instead, and for how long (seconds).
  float coastChance = 0.2f;
  float coastSeconds = 1;
  /// Distance from the origin past which the next heading points back home.
  float leash = 120;
  /// How far the finger is dragged from where it went down, reference pixels (past the
  /// joystick's reach, so the stick is fully deflected).
  float dragDistance = 260;
  /// Where the finger goes down, reference pixels (origin bottom-left).
  Vec2 touchPoint{624, 900};
  /// Chance that a heading change goes after the nearest thing of `huntLayers` within
  /// `huntRadius` world units instead (passing it at up to `huntAngle` degrees off), so the
  /// bot's runs are fights rather than flights.
  float huntChance = 0;
  float huntRadius = 30;
  float huntAngle = 30;
  LayerMask huntLayers;

  void Describe(Fields& f) override;
  void OnUpdate() override;
  void OnDisable() override;

  /// Direction the finger drags towards (x right, y up on the screen); zero while coasting.
  Vec2 steering() const { return _fingerDown ? _heading : Vec2(0); }

 private:
  void TapMenuButton(const char* label);
  void Fly(float dt);
  void NextManoeuvre();
  bool Hunt(const Vec3& at);
  void Lift();

  int _state = -1;
  float _stateClock = 0;
  float _manoeuvreLeft = 0;
  Vec2 _heading{0, 1};
  bool _coasting = false;
  bool _fingerDown = false;
};
