// Ease: the shapes a tween's progress can follow. Every ease maps normalised time 0..1 to
// progress, 0 at the start value and 1 at the end value; back eases leave that range on purpose.
#pragma once

#include <cmath>

class Curve;

enum class Ease {
  Unset,  // the manager's default ease (OutQuad unless changed)
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,   // backs up first, then accelerates in
  OutBack,  // overshoots the end, then settles back
  InOutBack,
  Flash,  // triangle wave: see EaseFlash
};

/// Overshoot of the back eases when none is given (about 10% past the end).
constexpr float EASE_BACK_OVERSHOOT = 1.70158f;
/// Steps of the flash ease when none is given: out to the end and back to the start.
constexpr float EASE_FLASH_STEPS = 2;

/// Progress of `ease` at normalised time `t` (0..1). `param` is the overshoot of the back eases
/// and the step count of Flash; NaN picks the ease's own default. Unset evaluates as OutQuad.
float EaseValue(Ease ease, float t, float param = NAN);

/// Flash with `steps` segments (rounded, at least 1): progress rises linearly from 0 to 1 over
/// the first 1/steps of the time, falls back to 0 over the next, and so on. With an even count
/// the tween ends on its start value, with an odd count on its end value.
float EaseFlash(float t, float steps);

/// An authored curve used as an ease; normalised time is stretched over the curve's last key
/// time, and the curve's value is the progress.
float EaseCurve(const Curve& curve, float t);

/// Name of an ease for messages ("OutQuad").
const char* EaseName(Ease ease);
