// ShapeRenderer: a flat shape lying in its object's local x–z plane (the play plane when the
// object is level), drawn through the main camera with true perspective: a polygon outline, a
// disc, a ring or a polyline. It has a main colour and an emission colour; a non-black emission
// lights the shape up additively and throws a soft glow around it. Game code flashes both
// colours (the hit flash tweens them).
#pragma once

#include <vector>

#include "runtime/core/Color.h"
#include "runtime/render/Painter.h"
#include "runtime/render/WorldRenderer.h"

enum class ShapeKind { Polygon, Circle, Ring, Line };
ENUM_NAMES(ShapeKind, {"Polygon", 0}, {"Circle", 1}, {"Ring", 2}, {"Line", 3});

class ShapeRenderer : public WorldRenderer {
  COMPONENT(ShapeRenderer)

 public:
  ShapeKind kind = ShapeKind::Circle;
  /// Polygon: the outline; Line: the points passed through. Local x–z, world units before the
  /// object's scale (x right, y of each point along local +z, forward).
  std::vector<Vec2> points;
  /// Circle and Ring: radius in world units (a ring's stroke is centred on it).
  float radius = 0.5f;
  /// Ring and Line: stroke width in world units.
  float thickness = 0.1f;
  /// Line: joins the last point back to the first.
  bool closed = false;
  /// Main colour; its alpha blends the shape over what is behind it.
  Color color = Color::White();
  /// Light the shape gives off, added on top of it and as a glow around it; black is none.
  Color emissionColor = Color::Black();
  /// Radius of the glow in world units; 0 takes twice the shape's extent.
  float glowRadius = 0;
  /// Adds the main colour instead of blending it (shots, sparks).
  bool additive = false;

  void Describe(Fields& f) override;
  void Draw(WorldDraw& draw) override;
  /// False when the shape and its glow lie wholly off the view or behind the camera.
  bool MayShow(const WorldDraw& draw, const Vec3& sortPoint) const override;

  /// Distance from the object's origin to the farthest drawn point, world units (with scale).
  float Extent() const;
  /// True when the emission colour lights anything.
  bool Emits() const;

 private:
  /// Pixels around the projected centre that the shape or its glow may cover.
  float ReachPixels(float pixelsPerUnit) const;
  bool BuildGeometry(WorldDraw& draw, float pixelsPerUnit);
  /// Draws a small circle of `colour` as one quad of the painter's round dot: two triangles in
  /// place of a fan, for the thousands of shots on screen; `emits` adds the emission over it.
  /// False when a corner is behind the camera.
  bool DrawDot(WorldDraw& draw, BlendMode mode, Color colour, bool emits);
  void BuildPolygon(WorldDraw& draw);
  void BuildBand(WorldDraw& draw, float inner, float outer, int segments);
  void BuildDisc(WorldDraw& draw, int segments);
  void BuildLine(WorldDraw& draw);

  // The triangles of the outline, shared by every shape of the same outline (see Outlines in
  // the source); looked up again when the points change.
  int _outline = -1;
};
