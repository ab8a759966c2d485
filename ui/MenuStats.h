// MenuStats: the foldable stats panel. Its tab slides the panel in (every row recomputed first)
// or back out, and swaps the tab's arrow. The panel rests folded at anchored x = 0, its rows out
// of sight past the screen's edge; unfolded it sits at unfoldX.
#pragma once

#include <vector>

#include "game/UIElement.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Fields.h"

class Button;
class Image;
class Sprite;
class StatUI;

class MenuStats : public UIElement {
  COMPONENT(MenuStats)

 public:
  /// Seconds of a slide.
  static constexpr float SLIDE_TIME = 0.5f;

  /// The rows, refreshed in this order.
  std::vector<Ref<StatUI>> stats;
  /// The tab.
  Ref<Button> bUnFold;
  /// Eases of the slide out and of the slide in.
  Curve foldCurve = Curve::Linear(0, 0, 1, 1);
  Curve unfoldCurve = Curve::Linear(0, 0, 1, 1);
  /// The tab's icon, and its picture while folded and while unfolded.
  Ref<Image> iIcon;
  const Sprite* sUnfold = nullptr;
  const Sprite* sFold = nullptr;
  /// Anchored x of the unfolded panel, interface units: -650 for a panel that hides past the
  /// right edge, +650 for one that hides past the left edge.
  float unfoldX = -650;

  void Describe(Fields& f) override;
  /// Binds the tab.
  void OnCreate() override;

  /// Folds an open panel, or refreshes every row and unfolds a folded one.
  void OnClick();
  /// Slides the panel's anchored x to `amount` over SLIDE_TIME, eased by `curve`.
  void Move(float amount, const Curve& curve);
  bool isUnfold() const { return _isUnfold; }

 private:
  bool _isUnfold = false;
};
