// HealthBar: a bar showing one damagable's health — a main fill that follows at once and a
// trailing fill that catches up a second later; at 0 the bar collapses sideways. Enemies carry
// one on a world-space canvas (bound to their own hull through `damagable`); PlayerHealthBar is
// the HUD's, which shrinks its fills by scale instead of fill amount.
#pragma once

#include "game/HudViews.h"
#include "runtime/core/Fields.h"

class ADamagable;
class Image;

class HealthBar : public AHealthBar {
  COMPONENT(HealthBar)

 public:
  /// Seconds before the trailing fill follows, and of its catch-up.
  static constexpr float TRAIL_DELAY = 1;
  static constexpr float TRAIL_TIME = 0.25f;

  /// The damagable shown; when authored, the bar binds itself to it on its first frame.
  Ref<ADamagable> damagable;
  Ref<Image> iHealthFill;
  Ref<Image> iHealthTmpFill;

  /// Serialised: damagable, iHealthFill, iHealthTmpFill.
  void Describe(Fields& f) override;
  /// Binds to the authored damagable, if any.
  void OnStart() override;
  /// Kills the trailing fill's tweens, then the base step.
  void OnDestroy() override;

  /// Shows `target`: redraws now, then on every change of its health.
  void Set(ADamagable* target) override;
  /// Redraws for a new health value.
  virtual void OnHealthChanged(float value);
};

class PlayerHealthBar : public HealthBar {
  COMPONENT(PlayerHealthBar)

 public:
  /// The fills shrink horizontally: the main one at once, the trailing one a second later.
  void OnHealthChanged(float value) override;
};
