// Graphic: the base of everything a canvas draws (Image, Text). It carries the colour, the tint
// a button puts on it, and whether pointers can hit it. UiDrawContext turns screen pixels
// (origin bottom-left, y up) into the Painter's surface pixels (origin top-left, y down).
#pragma once

#include "runtime/core/Color.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/render/Painter.h"
#include "runtime/ui/RectTransform.h"

/// The painter of one canvas draw, with the screen-to-surface conversion.
class UiDrawContext {
 public:
  /// Maps the current screen (Screen::width × height) onto the whole painter surface.
  explicit UiDrawContext(Painter& painter);

  /// The painter drawn on.
  Painter& painter() const { return _painter; }
  /// A screen rect (bottom-left origin) in surface pixels (top-left origin).
  Rect ToSurface(const Rect& screen) const;
  /// A screen point in surface pixels.
  Vec2 ToSurface(Vec2 screen) const;
  /// Surface pixels per screen pixel, vertically (text sizes scale by it).
  float surfaceScaleY() const { return _sy; }

 private:
  Painter& _painter;
  float _sx, _sy, _height;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  /// Whether pointers hit it (a transparent raycast target still blocks what lies beneath).
  bool raycastTarget = true;

  void Describe(Fields& f) override;

  /// Multiplier a selectable puts on the colour (its pressed or disabled look); white is none.
  Color tint() const { return _tint; }
  /// Sets the multiplier (selectables do, by state).
  void SetTint(Color tint) { _tint = tint; }
  /// colour × tint, what is drawn.
  Color drawColor() const;

  /// Draws the graphic into `frame` (resolved by its canvas).
  virtual void Draw(UiDrawContext& ctx, const UiFrame& frame) = 0;
  /// Whether screen point `p` (pixels, bottom-left origin) hits it; the whole rect by default.
  virtual bool HitTest(Vec2 p, const UiFrame& frame) const;

 private:
  Color _tint = Color::White();
};
