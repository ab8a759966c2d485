/*
 * Draws one damagable's health with a main fill that jumps at once and a trailing fill that
 * follows by tween. Set binds the target, redraws immediately and listens to its health; each
 * later change runs the virtual OnHealthChanged. The base bar writes fill amounts and scales
 * itself, while the player's bar only scales its two fills.
 */
#include "ui/HealthBar.h"

#include "combat/ADamagable.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"

REGISTER_COMPONENT(HealthBar, 0);
// After the player controller has bound the first hull.
REGISTER_COMPONENT(PlayerHealthBar, 1);

namespace {
constexpr float COLLAPSE_DELAY = 1.15f;
constexpr float RESIZE_TIME = 0.5f;

// No target or a maximum of 0 reads as an empty bar, so the percentage is not asked for without a
// maximum.
float PercentOf(const ADamagable* d) {
  return d && d->maxHealth != 0 ? d->percent() : 0;
}
}  // namespace

void HealthBar::Describe(Fields& f) {
  f("damagable", damagable);
  f.Required("iHealthFill", iHealthFill);
  f("iHealthTmpFill", iHealthTmpFill);
}

void HealthBar::OnStart() {
  if (ADamagable* d = damagable.Get()) Set(d);
}

void HealthBar::OnDestroy() {
  if (Image* tmp = iHealthTmpFill.Get()) Tweens::Kill(tmp);
  AHealthBar::OnDestroy();
}

void HealthBar::Set(ADamagable* target) {
  damagable = target;
  if (!target) return;
  OnHealthChanged(target->health());
  // Through the virtual slot, so the player's bar redraws its own way.
  target->sHealth.AddListener(this, [this](float v) { OnHealthChanged(v); });
}

void HealthBar::OnHealthChanged(float value) {
  Transform& t = transform();
  if (value <= 0) {
    // The bar collapses sideways once the death has been seen.
    Tweens::Kill(&t);
    Tweens::Scale(t, Vec3(0, 1, 1), RESIZE_TIME).SetDelay(COLLAPSE_DELAY).SetEase(Ease::InBack);
  } else if (t.localScale() != Vec3(1)) {
    Tweens::Kill(&t);
    Tweens::Scale(t, 1.0f, RESIZE_TIME).SetEase(Ease::OutBack);
  }
  Image* fill = iHealthFill.Get();
  if (fill) fill->fillAmount = PercentOf(damagable.Get());
  Image* tmp = iHealthTmpFill.Get();
  if (!tmp || !fill) return;
  // Each change restarts the wait: after hits at 0 s and 0.6 s the trail stays put until 1.6 s and
  // arrives at 1.85 s. SetTarget below ties the tween to the image so that this call finds it.
  Tweens::Kill(tmp);
  Ref<Image> ref(tmp);
  Tween::To([ref] { return ref ? ref->fillAmount : 0.0f; },
            [ref](float v) {
              if (ref) ref->fillAmount = v;
            },
            fill->fillAmount, TRAIL_TIME)
      .SetDelay(TRAIL_DELAY)
      .SetEase(Ease::Linear)
      .SetTarget(tmp);
}

void PlayerHealthBar::OnHealthChanged(float) {
  const float p = PercentOf(damagable.Get());
  if (Image* fill = iHealthFill.Get()) {
    Transform& ft = fill->transform();
    // Only x carries the health; the authored y and z are kept.
    const Vec3 s = ft.localScale();
    ft.SetLocalScale(Vec3(p, s.y, s.z));
  }
  Image* tmp = iHealthTmpFill.Get();
  if (!tmp) return;
  Transform& tt = tmp->transform();
  Tweens::Kill(&tt);
  const Vec3 s = tt.localScale();
  Tweens::Scale(tt, Vec3(p, s.y, s.z), TRAIL_TIME).SetDelay(TRAIL_DELAY).SetEase(Ease::Linear);
}
