/*
 * Draws a polygon, circle, ring or line through the painter, over an optional glow. Draw chooses
 * by kind; points go through ToSurface, which rotates them and maps them to surface pixels, while
 * radii and thickness are multiplied by a matching unit scale. Polygon triangles are kept between
 * draws and rebuilt when the points change.
 */
#include "runtime/ui/UIShape.h"

#include <cmath>

#include "runtime/render/Triangulate.h"

REGISTER_COMPONENT(UIShape, 0);

void UIShape::Describe(Fields& f) {
  Graphic::Describe(f);
  f("kind", kind);
  f("points", points);
  f("radius", radius);
  f("thickness", thickness);
  f("closed", closed);
  f("arc", arc);
  f("rotation", rotation);
  f("glowColor", glowColor);
  f("glowRadius", glowRadius);
}

// Points are offsets from the rect's centre, not its pivot, and turn about that centre. With
// rotation 90, (0, 1) becomes (1, 0): up turns to the right.
Vec2 UIShape::ToSurface(UiDrawContext& ctx, const UiFrame& frame, Vec2 p) const {
  // Clockwise on screen with y up is a negative turn.
  float a = -rotation * mathf::PI / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  Vec2 centre{frame.rect.x + frame.rect.w * 0.5f, frame.rect.y + frame.rect.h * 0.5f};
  Vec2 turned{p.x * c - p.y * s, p.x * s + p.y * c};
  return ctx.ToSurface(frame.toScreen.Apply(centre + turned));
}

void UIShape::Draw(UiDrawContext& ctx, const UiFrame& frame) {
  Color c = drawColor();
  // Surface pixels per reference unit (the canvas scales both axes alike).
  float unit = std::fabs(frame.toScreen.scale.y) * ctx.surfaceScaleY();
  Vec2 centre = ToSurface(ctx, frame, {0, 0});
  if (glowColor.a > 0 && glowRadius > 0)
    ctx.painter().DrawGlow(centre, glowRadius * unit, glowColor);
  // Tested after the glow, so a shape with a fully transparent colour can still glow.
  if (c.a <= 0) return;
  switch (kind) {
    case ShapeKind::Polygon:
      DrawPolygon(ctx, frame, c);
      break;
    case ShapeKind::Circle:
      ctx.painter().FillCircle(centre, radius * unit, c);
      break;
    case ShapeKind::Ring:
      DrawRing(ctx, frame, c);
      break;
    case ShapeKind::Line:
      DrawLine(ctx, frame, c);
      break;
  }
}

void UIShape::DrawPolygon(UiDrawContext& ctx, const UiFrame& frame, Color c) {
  if (points.size() < 3) return;
  // The triangles are indices into points, so moving, scaling or rotating the shape reuses them;
  // only the surface positions are computed on each draw.
  if (_triangulated != points) {
    _triangulated = points;
    _triangles.clear();
    Triangulate(points, _triangles);
  }
  _surface.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) _surface[i] = ToSurface(ctx, frame, points[i]);
  for (size_t t = 0; t + 2 < _triangles.size(); t += 3) {
    Vec2 tri[3] = {_surface[_triangles[t]], _surface[_triangles[t + 1]],
                   _surface[_triangles[t + 2]]};
    ctx.painter().FillPolygon(tri, c);
  }
}

void UIShape::DrawRing(UiDrawContext& ctx, const UiFrame& frame, Color c) {
  float unit = std::fabs(frame.toScreen.scale.y) * ctx.surfaceScaleY();
  float part = mathf::Clamp01(arc);
  if (part >= 1) {
    ctx.painter().DrawRing(ToSurface(ctx, frame, {0, 0}), radius * unit, thickness * unit, c);
    return;
  }
  // An open arc as short strokes, clockwise from the top.
  constexpr int STEPS = 48;
  // A quarter arc takes 12 strokes; the minimum of one keeps the division by steps defined when
  // arc is 0.
  int steps = std::max(1, static_cast<int>(std::ceil(part * STEPS)));
  Vec2 last = ToSurface(ctx, frame, {0, radius});
  for (int i = 1; i <= steps; ++i) {
    float a = 2 * mathf::PI * part * static_cast<float>(i) / static_cast<float>(steps);
    Vec2 next = ToSurface(ctx, frame, {std::sin(a) * radius, std::cos(a) * radius});
    ctx.painter().DrawLine(last, next, thickness * unit, c);
    last = next;
  }
}

void UIShape::DrawLine(UiDrawContext& ctx, const UiFrame& frame, Color c) {
  if (points.size() < 2) return;
  float unit = std::fabs(frame.toScreen.scale.y) * ctx.surfaceScaleY();
  size_t n = points.size();
  // Closing adds one stroke, and the modulo leads it back to the start: three points give 0-1, 1-2
  // and 2-0.
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
    ctx.painter().DrawLine(ToSurface(ctx, frame, points[i]),
                           ToSurface(ctx, frame, points[(i + 1) % n]), thickness * unit, c);
}
