// UIShape: a flat shape drawn in a UI element — a filled outline (convex or not), a disc, a ring
// or a polyline, with an optional soft glow — so interface artwork can reuse the game's own
// silhouettes and colours. Points are in reference units from the centre of the element's rect
// (x right, y up), scaled with the canvas; `rotation` turns the shape clockwise on screen.
#pragma once

#include <vector>

#include "runtime/render/ShapeRenderer.h"
#include "runtime/ui/Graphic.h"

class UIShape : public Graphic {
  COMPONENT(UIShape)

 public:
  ShapeKind kind = ShapeKind::Circle;
  /// Polygon: the outline; Line: the points passed through (reference units, y up).
  std::vector<Vec2> points;
  /// Circle and Ring: radius in reference units (a ring's stroke is centred on it).
  float radius = 50;
  /// Ring and Line: stroke width in reference units.
  float thickness = 6;
  /// Line: joins the last point back to the first.
  bool closed = false;
  /// Ring: the part of the circle drawn, 0..1 clockwise from the top (1: whole).
  float arc = 1;
  /// Degrees clockwise on screen about the rect's centre.
  float rotation = 0;
  /// Soft light drawn behind the shape (additive); transparent is none.
  Color glowColor = Color(0, 0, 0, 0);
  /// Radius of the glow in reference units.
  float glowRadius = 0;

  UIShape() { raycastTarget = false; }
  void Describe(Fields& f) override;
  void Draw(UiDrawContext& ctx, const UiFrame& frame) override;

 private:
  Vec2 ToSurface(UiDrawContext& ctx, const UiFrame& frame, Vec2 local) const;
  void DrawPolygon(UiDrawContext& ctx, const UiFrame& frame, Color c);
  void DrawRing(UiDrawContext& ctx, const UiFrame& frame, Color c);
  void DrawLine(UiDrawContext& ctx, const UiFrame& frame, Color c);

  // Triangles of the outline, redone when the points change; surface points reused each draw.
  std::vector<Vec2> _triangulated;
  std::vector<int> _triangles;
  std::vector<Vec2> _surface;
};
