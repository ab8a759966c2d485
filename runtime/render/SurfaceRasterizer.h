// SurfaceRasterizer: fills triangle lists straight into a 32-bit ARGB surface, for the headless
// view. SDL's software renderer makes a temporary surface (and its blit map) for every blended
// triangle, which costs more than the pixels themselves; this draws each triangle in one pass
// over its rows, with Gouraud colours, an optional texture (nearest texel, clamped) modulated by
// them, and alpha or additive blending. Pixel centres sit at +0.5; a top-left rule gives every
// pixel on an edge shared by two triangles to exactly one of them, so fans and strips blend no
// seam. Nothing is allocated.
#pragma once

#include <SDL2/SDL.h>

#include <span>

#include "runtime/render/Painter.h"

class SurfaceRasterizer {
 public:
  /// Draws into `target`, which must be SDL_PIXELFORMAT_ARGB8888 and outlive the rasterizer.
  explicit SurfaceRasterizer(SDL_Surface* target);

  /// Limits drawing to `clip` (clamped to the surface); the whole surface without one.
  void SetClip(const SDL_Rect* clip);
  /// Draws `indices` (three per triangle) over `vertices`; `texture` (ARGB8888) may be null for
  /// plain colours. Vertex texture coordinates run 0..1 over the texture.
  void Draw(SDL_Surface* texture, std::span<const SDL_Vertex> vertices,
            std::span<const int> indices, BlendMode mode);

 private:
  struct Span;
  void Triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
  template <bool Textured, bool Uniform, bool Additive>
  void Rows(const Span& s);

  SDL_Surface* _target;
  int _x0, _y0, _x1, _y1;  // clip, half-open
  // State of the current Draw call.
  const Uint32* _texels = nullptr;
  int _texW = 0, _texH = 0, _texPitch = 0;  // pitch in texels
  BlendMode _mode = BlendMode::Alpha;
};
