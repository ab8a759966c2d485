/*
 * Keeps the experience slider and the level label in step with an XPBehaviour. OnCreate picks the
 * tracker and subscribes, and from then on the two listeners do the updating.
 */
#include "ui/XPBar.h"

#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(XPBar, 0);

void XPBar::Describe(Fields& f) {
  f("target", target);
  f.Required("sXp", sXp);
  f.Required("tLevel", tLevel);
}

std::string XPBar::LevelText(int level) {
  return "等级 " + std::to_string(level);
}

void XPBar::OnCreate() {
  VTBehaviour::OnCreate();
  if (!target)
    if (Player* p = player()) target = p->xpBehaviour;
  if (Slider* s = sXp.Get()) s->SetValueWithoutNotify(0);
  if (Text* t = tLevel.Get()) t->text = "Level 1";
  XPBehaviour* xp = target.Get();
  if (!xp) return;
  if (xp->xp) xp->xp->handle.AddListener(this, &XPBar::OnXpChanged);
  xp->levelHandle.AddListener(this, &XPBar::OnLevelChanged);
}

void XPBar::OnXpChanged(int) {
  Slider* s = sXp.Get();
  XPBehaviour* xp = target.Get();
  if (!s || !xp) return;
  // Ends the glide still running, so that two tweens don't write the slider's value at once. The
  // new one starts from the value shown now.
  Tweens::Kill(s, true);
  Tween::To([s] { return s->value(); }, [s](float v) { s->SetValueWithoutNotify(v); },
            xp->percent(), FILL_TIME)
      .SetTarget(s);
}

void XPBar::OnLevelChanged(int level) {
  Text* label = tLevel.Get();
  if (label) label->text = LevelText(level);
  // Level 1 only rewrites the label, with no emptying and no punch.
  if (level < 2) return;
  if (Slider* s = sXp.Get()) {
    Tweens::Kill(s, true);
    s->SetValueWithoutNotify(0);
  }
  if (!label) return;
  // The punch is relative to the current scale, so an earlier one is ended first.
  Tweens::Kill(&label->transform(), true);
  Tweens::Scale(label->transform(), Vec3(PUNCH), PUNCH_TIME).SetRelative().SetEase(Ease::Flash, 2);
}
