// Shared set-up of the tween tests: a fresh runtime stepped in exact frames.
#pragma once

#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenManager.h"
#include "runtime/tween/Tweens.h"

struct TweenFixture : ::testing::Test {
  Runtime rt;
  /// Runs `frames` frames of `dt` real seconds.
  void Run(int frames, double dt = 0.25) {
    for (int i = 0; i < frames; ++i) rt.Tick(dt);
  }
  GameObject* Make(const char* name = "target") { return rt.scene().CreateGameObject(name); }
};

/// A float tween of `value` from where it is to `end`, linear unless told otherwise.
inline Tween FloatTween(float& value, float end, float duration, Ease ease = Ease::Linear) {
  return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
      .SetEase(ease);
}
