// Painter: immediate 2D drawing in window pixels (origin top-left, y down), the one surface
// both the world renderer and the UI toolkit draw on. RenderLayer: something drawn each frame
// after the world, in ascending order (UI canvases are layers).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/core/Color.h"
#include "runtime/core/Math.h"

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

enum class BlendMode { Alpha, Additive };

/// How an image's fill amount cuts it: horizontally from the left, vertically from the bottom,
/// or radially clockwise from the top.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Sprite;  // a region of a loaded texture, see Sprite.h

enum class TextAlign { Left, Center, Right };

class Painter {
 public:
  virtual ~Painter() = default;
  /// Surface size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void FillRect(const Rect& r, Color c, BlendMode mode = BlendMode::Alpha) = 0;
  /// Fills a convex polygon (or a star-shaped one around its first point).
  virtual void FillPolygon(std::span<const Vec2> points, Color c,
                           BlendMode mode = BlendMode::Alpha) = 0;
  virtual void FillCircle(Vec2 center, float radius, Color c,
                          BlendMode mode = BlendMode::Alpha) = 0;
  /// Stroke of `thickness` pixels centred on the circle of `radius`.
  virtual void DrawRing(Vec2 center, float radius, float thickness, Color c,
                        BlendMode mode = BlendMode::Alpha) = 0;
  virtual void DrawLine(Vec2 a, Vec2 b, float thickness, Color c,
                        BlendMode mode = BlendMode::Alpha) = 0;
  /// Soft round glow fading from `c` at the centre to nothing at `radius` (additive).
  virtual void DrawGlow(Vec2 center, float radius, Color c) = 0;
  /// Draws `sprite` into `dst`, tinted, rotated by `degrees` about the rect centre (positive turns
  /// clockwise on screen); `fill` in [0, 1] cuts it by `method` (1 draws it whole).
  virtual void DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, float degrees = 0,
                          BlendMode mode = BlendMode::Alpha, float fill = 1,
                          FillMethod method = FillMethod::Horizontal) = 0;
  /// Size in pixels of one line of UTF-8 text at `size` pixels (the font's em size; a line is
  /// about 1.17 × size tall).
  virtual Vec2 MeasureText(std::string_view utf8, float size) = 0;
  /// Draws one line of UTF-8 text with its top-left corner at `topLeft`. Characters missing from
  /// the main font (Chinese, for example) come from the fallback font.
  virtual void DrawText(std::string_view utf8, Vec2 topLeft, float size, Color c) = 0;
  /// Draws the line made at `size` pixels stretched by `scale` from its top-left corner: a text
  /// whose size keeps moving reuses a few made sizes instead of making a line at every size.
  virtual void DrawTextScaled(std::string_view utf8, Vec2 topLeft, float size, float scale,
                              Color c) {
    DrawText(utf8, topLeft, size * scale, c);
  }
  /// Limits drawing to `r` until ClearClip().
  virtual void SetClip(const Rect& r) = 0;
  virtual void ClearClip() = 0;
};

/// Something drawn on top of the world each frame.
class RenderLayer {
 public:
  virtual ~RenderLayer() = default;
  /// Lower orders draw first.
  virtual int order() const { return 0; }
  virtual void Draw(Painter& painter) = 0;
};

/// The layers the renderer draws after the world, in ascending order.
class RenderLayers {
 public:
  static void Add(RenderLayer* layer);
  static void Remove(RenderLayer* layer);
  /// Current layers sorted by order (stable).
  static std::span<RenderLayer* const> All();
};
