// NebulaCloud: a few very large, very soft additive glows on a deep plane behind the stars — the
// faint gas of a nebula. The plane is tiled into big cells like a StarField layer; some cells hold
// a cloud (a cluster of overlapping puffs in one hue of the palette), placed from a hash of the
// cell and the seed, so clouds are the same in every run and nothing is stored. Each puff drifts
// slowly on its own loop (real time, so the sky keeps moving in a paused game). Low alpha by
// design: it tints the background, it never lights the screen up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/core/Color.h"
#include "runtime/render/StarField.h"
#include "runtime/render/WorldRenderer.h"

/// One puff as a camera sees it.
struct VisiblePuff {
  /// Centre in the world (on the plane, slid by parallax, drifted).
  Vec3 world;
  /// View pixel of the centre (top-left origin) and depth in front of the camera.
  Vec2 pixel;
  float depth;
  /// Horizontal and vertical radius in pixels (flattened by the view's tilt).
  Vec2 radius;
  /// Colour added at the centre (alpha scales it), fading to nothing at the rim.
  Color color;
};

class NebulaCloud : public WorldRenderer {
  COMPONENT(NebulaCloud)

 public:
  /// Cells visited per frame.
  static constexpr int MAX_CELLS = 256;
  /// Puffs in one cloud.
  static constexpr int MAX_PUFFS_PER_CLOUD = 12;
  /// Puffs drawn per frame; the rest are dropped.
  static constexpr int MAX_PUFFS = 512;

  /// World y of the cloud plane (deep below the play plane).
  float height = -90;
  /// As a StarField layer's: 0 fixed at infinity, 1 fixed in the world.
  float parallax = 0.1f;
  /// Side of the cells, world units; at most one cloud per cell.
  float cellSize = 160;
  /// Chance that a cell holds a cloud, 0..1.
  float chance = 0.6f;
  /// Puffs per cloud: [min, max].
  Vec2 puffs{3, 6};
  /// Radius of a puff, world units: [min, max].
  Vec2 radius{25, 55};
  /// Puffs lie within this distance of their cloud's centre, world units.
  float spread = 40;
  /// Hues of the clouds (alpha is each hue's strength); one is picked per cloud.
  std::vector<Color> colors;
  /// Scales every puff's alpha (a quick way to tune the whole nebula).
  float intensity = 1;
  /// Drift of each puff along its loop, world units per second.
  float driftSpeed = 0.6f;
  /// Size of a puff's drift loop, world units.
  float driftRadius = 8;
  /// Puffs deeper than this in front of the camera are not drawn (they fade out before it).
  float maxDistance = 800;
  /// Changes where the clouds are.
  uint32_t seed = 1;

  NebulaCloud();
  void Describe(Fields& f) override;
  /// Draws the clouds around the main camera's view.
  void Draw(WorldDraw& draw) override;
  /// Far along the main camera's view, so the nebula sorts under same-order renderers.
  Vec3 SortPoint() const override;

  /// Cells of the cloud plane that `camera` sees (at most MAX_CELLS), widened by a puff's reach.
  CellRange VisibleCells(const Camera& camera) const;
  /// Puffs `camera` sees on a `viewSize` pixel view at `time` seconds (drift), as many as fit in
  /// `out`; returns how many were written.
  int Collect(const Camera& camera, Vec2 viewSize, float time, std::span<VisiblePuff> out) const;
  /// Puffs drawn in the last frame.
  int puffsDrawn() const { return _puffsDrawn; }

 private:
  float Reach() const;
  int CollectCell(int cx, int cz, const sky::View& view, Vec2 shift, float squash, float time,
                  std::span<VisiblePuff> out) const;

  int _puffsDrawn = 0;
};
