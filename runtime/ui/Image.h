// Image: a sprite, or a plain colour rectangle when it has none, cut by a fill amount. A plain
// rectangle may have rounded corners and an outline (buttons and panel cards read as such on the
// dark sky); both are in reference pixels, like the rect itself. A clear rectangle with an outline
// draws the outline alone (a focus ring).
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
  /// Corner radius of a plain rectangle, reference pixels (0: square corners).
  float cornerRadius = 0;
  /// Outline drawn inside the edge of a plain rectangle, reference pixels (0: none).
  float outlineWidth = 0;
  Color outlineColor = Color::White();

  void Describe(Fields& f) override;
  void Draw(UiDrawContext& ctx, const UiFrame& frame) override;

 private:
  void DrawRadial(UiDrawContext& ctx, const Rect& surface, float fill, Color c) const;
  /// The plain rectangle with rounded corners and the outline; `scale` is surface pixels per
  /// reference pixel.
  void DrawShaped(UiDrawContext& ctx, const Rect& surface, float fill, Color c, float scale) const;
};
