/*
 * Turns normalised time into tween progress with closed formulas, a triangle wave or an authored
 * curve. EaseValue picks the formula and hands the back and flash shapes to Back and EaseFlash,
 * replacing a NaN parameter with that shape's default. Nothing here keeps state, and only
 * EaseFlash clamps its time.
 */
#include "runtime/tween/Ease.h"

#include <algorithm>

#include "runtime/core/Curve.h"
#include "runtime/core/Math.h"

namespace {
constexpr float HALF_PI = mathf::PI * 0.5f;

// Gives 0 at t = 0 and 1 at t = 1, but is negative while t < s / (s + 1), about 0.63 for the
// default overshoot; that is the backing up.
float Back(float t, float s) {
  return t * t * ((s + 1) * t - s);
}
}  // namespace

float EaseFlash(float t, float steps) {
  float n = std::max(1.0f, std::round(steps));
  // With 2 steps, t = 0.75 gives s = 1.5 and phase 1.5, so the result is 0.5 on the way back.
  float s = std::clamp(t, 0.0f, 1.0f) * n;
  // Triangle wave of period 2 in step units: 0 at even steps, 1 at odd ones.
  float phase = std::fmod(s, 2.0f);
  return phase <= 1 ? phase : 2 - phase;
}

float EaseCurve(const Curve& curve, float t) {
  return curve.Evaluate(t * curve.duration());
}

float EaseValue(Ease ease, float t, float param) {
  const bool hasParam = !std::isnan(param);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::Unset:
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * HALF_PI);
    case Ease::OutSine:
      return std::sin(t * HALF_PI);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(t * mathf::PI));
    case Ease::InBack:
      return Back(t, hasParam ? param : EASE_BACK_OVERSHOOT);
    case Ease::OutBack:
      // The in shape turned about its centre: the dip below 0 becomes a rise above 1.
      return 1 - Back(1 - t, hasParam ? param : EASE_BACK_OVERSHOOT);
    case Ease::InOutBack: {
      // Each half is drawn at half height, which would halve the overshoot too; the larger s
      // brings it back to about 10% for the default.
      float s = (hasParam ? param : EASE_BACK_OVERSHOOT) * 1.525f;
      return t < 0.5f ? 0.5f * Back(2 * t, s) : 1 - 0.5f * Back(2 - 2 * t, s);
    }
    case Ease::Flash:
      return EaseFlash(t, hasParam ? param : EASE_FLASH_STEPS);
  }
  // Reached only by a value outside the enumerators, which then runs linearly.
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Unset:
      return "Unset";
    case Ease::Linear:
      return "Linear";
    case Ease::InQuad:
      return "InQuad";
    case Ease::OutQuad:
      return "OutQuad";
    case Ease::InOutQuad:
      return "InOutQuad";
    case Ease::InCubic:
      return "InCubic";
    case Ease::OutCubic:
      return "OutCubic";
    case Ease::InOutCubic:
      return "InOutCubic";
    case Ease::InSine:
      return "InSine";
    case Ease::OutSine:
      return "OutSine";
    case Ease::InOutSine:
      return "InOutSine";
    case Ease::InBack:
      return "InBack";
    case Ease::OutBack:
      return "OutBack";
    case Ease::InOutBack:
      return "InOutBack";
    case Ease::Flash:
      return "Flash";
  }
  return "?";
}
