// Image: a sprite, or a plain colour rectangle when it has none, cut by a fill amount.
#pragma once

#include "runtime/ui/Graphic.h"

ENUM_NAMES(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2});

class Image : public Graphic {
  COMPONENT(Image)

 public:
  /// Not owned; null draws a rectangle in the colour.
  const Sprite* sprite = nullptr;
  /// 0..1 of the image shown, cut by fillMethod (1: whole).
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;

  void Describe(Fields& f) override;
  void Draw(UiDrawContext& ctx, const UiFrame& frame) override;

 private:
  void DrawRadial(UiDrawContext& ctx, const Rect& surface, float fill, Color c) const;
};
