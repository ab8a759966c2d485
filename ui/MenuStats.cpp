/*
 * Slides a stats panel between its folded and unfolded positions when the tab is clicked. A click
 * picks the icon for the new state, refreshes the rows if the panel is opening, starts the slide
 * and flips the flag that the next click reads.
 */
#include "ui/MenuStats.h"

#include "runtime/render/Sprite.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "ui/StatUI.h"

REGISTER_COMPONENT(MenuStats, 0);

namespace {
constexpr float FOLDED_X = 0;
}  // namespace

void MenuStats::Describe(Fields& f) {
  f("stats", stats);
  f.Required("bUnFold", bUnFold);
  f("foldCurve", foldCurve);
  f("unfoldCurve", unfoldCurve);
  f("iIcon", iIcon);
  f("sUnfold", sUnfold);
  f("sFold", sFold);
  f("unfoldX", unfoldX);
}

void MenuStats::OnCreate() {
  VTBehaviour::OnCreate();
  if (Button* b = bUnFold.Get()) b->onClick.AddListener(this, &MenuStats::OnClick);
}

void MenuStats::OnClick() {
  Image* icon = iIcon.Get();
  if (_isUnfold) {
    if (icon && sUnfold) icon->sprite = sUnfold;
    Move(FOLDED_X, foldCurve);
  } else {
    if (icon && sFold) icon->sprite = sFold;
    for (Ref<StatUI>& row : stats)
      if (StatUI* r = row.Get()) r->UpdateUI();
    Move(unfoldX, unfoldCurve);
  }
  // Flips at the click, not at the end of the slide, so a second click midway turns the panel
  // back.
  _isUnfold = !_isUnfold;
}

void MenuStats::Move(float amount, const Curve& curve) {
  RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) return;
  // Interface units are reference pixels the canvas scales to the screen already, so the
  // distance needs no division by the screen's scale.
  Tweens::Kill(rect, false);
  // Starts from the current x: a panel caught at -300 while opening folds from there to 0, still
  // over the full 0.5 s.
  Tween::To([rect] { return rect->anchoredPosition.x; },
            [rect](float x) { rect->anchoredPosition.x = x; }, amount, SLIDE_TIME)
      .SetEase(curve)
      .SetTarget(rect);
}
