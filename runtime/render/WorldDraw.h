// WorldDraw: one frame's view of the world through a camera, handed to every WorldRenderer.
// It projects world points to view pixels (x right, y down) with the camera's matrices and
// tells how many pixels a world unit covers at a depth. Runtime-internal.
#pragma once

#include <vector>

#include <glm/mat4x4.hpp>

#include "runtime/core/Color.h"
#include "runtime/core/Math.h"
#include "runtime/render/SdlPainter.h"

class Camera;

/// Buffers renderers fill while drawing; kept by the frame loop so their capacity is reused.
struct WorldScratch {
  std::vector<Vec2> points;
  std::vector<int> indices;
  std::vector<SDL_Vertex> vertices;
};

/// One additive colour that lights pixels as two additive passes of `a` and `b` over them do:
/// each weighted by its alpha, summed, opaque. A channel whose sum passes full saturates, as the
/// two passes would wherever the shape is solid.
inline Color SumOfLights(const Color& a, const Color& b) {
  return {a.r * a.a + b.r * b.a, a.g * a.a + b.g * b.a, a.b * a.a + b.b * b.a, 1};
}

class WorldDraw {
 public:
  WorldDraw(const Camera& camera, SdlPainter& painter, WorldScratch& scratch);

  /// View pixel (x, y from the top-left) and depth in front of the camera (world units) of a
  /// world point. Points at or behind the near plane have depth <= near().
  Vec3 Project(const Vec3& world) const;
  /// Depth of a world point in front of the camera.
  float Depth(const Vec3& world) const;
  /// Pixels covered by one world unit facing the camera at `depth`.
  float PixelsPerUnit(float depth) const { return _pixelsPerUnitAt1 / std::max(depth, 1e-4f); }
  float near() const { return _near; }
  /// True when a projected point lies in front of the near plane.
  bool InFront(const Vec3& projected) const { return projected.z > _near; }
  /// True when a circle of `radius` pixels around a projected point can touch the view.
  bool OnScreen(const Vec3& projected, float radius) const;

  SdlPainter& painter;
  /// Scratch buffers for the renderer being drawn (cleared by the user, capacity kept).
  std::vector<Vec2>& points;
  std::vector<int>& indices;
  std::vector<SDL_Vertex>& vertices;

 private:
  glm::mat4 _viewProjection;
  glm::mat4 _view;
  float _width, _height;
  float _near;
  float _pixelsPerUnitAt1;
};
