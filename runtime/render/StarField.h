// StarField: parallax layers of stars drawn around wherever the main camera looks, over a play
// plane with no edge. Each layer tiles its own horizontal plane into square cells; a cell's stars
// come from a hash of (cell, layer, seed), so nothing is stored and the sky is the same at any
// distance from the origin and in every run. Only the cells under the camera's view are visited
// (at most MAX_CELLS per layer), and a steady frame allocates nothing.
//
// Parallax: a layer's plane slides by (1 − parallax) × the camera's x–z position. 0 keeps its
// stars on the same screen spot however the camera travels (fixed at infinity), 1 fixes them in
// the world at the layer's height, and above 1 they run against the camera's travel, faster than
// the play plane (dust between the camera and the ship).
//
// The sky helpers below (cell seeds, visible cells, projection) are shared with NebulaCloud.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"
#include "runtime/render/WorldRenderer.h"

class Camera;

/// Square cells [x0, x1] × [z0, z1] (inclusive) of a layer plane; empty when x1 < x0.
struct CellRange {
  int x0 = 0, z0 = 0, x1 = -1, z1 = -1;

  bool empty() const { return x1 < x0 || z1 < z0; }
  /// Number of cells in the range.
  int64_t count() const { return empty() ? 0 : int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
};

namespace sky {

/// Seed of one cell's contents: a hash of the cell, the layer and the field's seed.
uint32_t CellSeed(int cx, int cz, int layer, uint32_t seed);
/// Next value in [0, 1) of a hashed sequence; advances `state`.
float NextUnit(uint32_t& state);
/// How far a layer plane with `parallax` slides in x–z for a camera at `cameraPosition`.
Vec2 ParallaxShift(const Vec3& cameraPosition, float parallax);

/// Cells of side `cellSize` of the plane y = `height` (in the plane's own, parallax-shifted
/// coordinates) that `camera` sees at depths up to `maxDistance`, widened by `margin` world units
/// for contents that reach out of their cell. Past `maxCells`, only the cells around the centre
/// of the view are kept.
CellRange VisibleCells(const Camera& camera, float height, float parallax, float cellSize,
                       float maxDistance, int maxCells, float margin = 0);

/// A camera's projection onto a view of pixels, the same one the world renderers draw with.
class View {
 public:
  /// Projects through `camera` onto a `viewSize` pixel view.
  View(const Camera& camera, Vec2 viewSize);
  /// View pixel (x, y from the top-left) and depth in front of the camera (world units).
  Vec3 Project(const Vec3& world) const;
  /// Pixels covered by one world unit facing the camera at `depth`.
  float PixelsPerUnit(float depth) const { return _pixelsPerUnitAt1 / std::max(depth, 1e-4f); }
  /// True when a projected point lies in front of the near plane.
  bool InFront(const Vec3& projected) const { return projected.z > _near; }
  /// True when a circle of `radius` pixels around a projected point can touch the view.
  bool OnScreen(const Vec3& projected, float radius) const;
  /// Camera position in the world.
  const Vec3& eye() const { return _eye; }
  /// View height in pixels.
  float height() const { return _height; }

 private:
  glm::mat4 _viewProjection;
  Vec3 _eye;
  float _width, _height, _near, _pixelsPerUnitAt1;
};

/// Brightness left after fading out over the last quarter of `maxDistance` (1 when nearer).
float DistanceFade(float depth, float maxDistance);

}  // namespace sky

/// One layer of stars on a horizontal plane.
struct StarLayer {
  /// Stars per 100 × 100 world units of the layer plane.
  float density = 300;
  /// World y of the layer plane (the play plane is 0; the sky lies below it).
  float height = -20;
  /// 0: fixed at infinity, 1: fixed in the world, above 1: runs faster than the world.
  float parallax = 0.5f;
  /// Side of the cells the plane is tiled into, world units (stars are hashed per cell).
  float cellSize = 25;
  /// Radius range of a star: pixels of a REFERENCE_HEIGHT-tall view (scaled with the view, so
  /// the sky looks the same in any window), or world units seen at the star's depth.
  Vec2 size{0.6f, 1.6f};
  /// True: `size` is in reference pixels; false: in world units (nearer stars look bigger).
  bool sizeInPixels = true;
  /// A star's colour lies between these (alpha is its brightness); most stars are faint.
  Color colorA{0.55f, 0.65f, 1.0f, 0.35f};
  Color colorB{1.0f, 0.95f, 0.85f, 1.0f};
  /// Share of a star's brightness that flickers, 0..1.
  float twinkle = 0.3f;
  /// Flicker cycles per second around which each star's own rate lies.
  float twinkleSpeed = 0.8f;
  /// Strength of the soft halo around each star (0: none).
  float glow = 0.35f;

  void Describe(Fields& f);
};

/// One star of a cell, in its layer plane.
struct Star {
  /// Layer-plane x, z in world units, before the parallax slide.
  Vec2 position;
  /// Radius in the layer's size unit.
  float size;
  /// 0..1 along the layer's colour range (also its brightness).
  float shade;
  /// Twinkle phase (radians) and rate (cycles per second).
  float phase, rate;
  /// Stable identity: the same star gets the same id in every frame and run.
  uint32_t id;
};

/// A star as a camera sees it.
struct VisibleStar {
  /// Position in the world (on the layer plane, slid by parallax).
  Vec3 world;
  /// View pixel, top-left origin, and depth in front of the camera.
  Vec2 pixel;
  float depth;
  /// Core radius in view pixels.
  float radius;
  /// Colour with twinkle and distance fade applied; alpha is the brightness added.
  Color color;
  /// Halo strength (the layer's glow).
  float glow;
  uint32_t id;
  int layer;
};

class StarField : public WorldRenderer {
  COMPONENT(StarField)

 public:
  /// Layers drawn; later ones are ignored (logged).
  static constexpr int MAX_LAYERS = 8;
  /// Cells visited per layer and frame, whatever the camera's height or tilt.
  static constexpr int MAX_CELLS = 1024;
  /// Stars in one cell; a denser layer is clamped (logged).
  static constexpr int MAX_STARS_PER_CELL = 256;
  /// Stars drawn per frame over all layers; the rest are dropped.
  static constexpr int MAX_STARS = 8192;
  /// View height at which pixel sizes are taken as given (the default headless view).
  static constexpr float REFERENCE_HEIGHT = 1344;

  /// Layers, drawn in order (additively, so order does not change the picture).
  std::vector<StarLayer> layers;
  /// Changes every layer's stars.
  uint32_t seed = 1;
  /// Stars deeper than this in front of the camera are not drawn (they fade out before it).
  float maxDistance = 500;

  StarField();
  void Describe(Fields& f) override;
  /// Reports layer settings that cannot be drawn as given.
  void OnEnable() override;
  /// Draws the stars around the main camera's view.
  void Draw(WorldDraw& draw) override;
  /// Far along the main camera's view, so the sky sorts under same-order renderers.
  Vec3 SortPoint() const override;

  /// Writes the stars of cell (cx, cz) of `layer` into `out` (as many as fit); returns how many.
  int CellStars(int layer, int cx, int cz, std::span<Star> out) const;
  /// Cells of `layer` that `camera` sees (at most MAX_CELLS).
  CellRange VisibleCells(const Camera& camera, int layer) const;
  /// Stars `camera` sees on a `viewSize` pixel view at `time` seconds (twinkle), as many as fit
  /// in `out`; returns how many were written.
  int Collect(const Camera& camera, Vec2 viewSize, float time, std::span<VisibleStar> out) const;
  /// Stars drawn in the last frame.
  int starsDrawn() const { return _starsDrawn; }

 private:
  int CollectLayer(int layer, const Camera& camera, const sky::View& view, float time,
                   std::span<VisibleStar> out) const;

  int _starsDrawn = 0;
};
