// SurfaceRasterizer: fills triangle lists straight into a 32-bit ARGB surface, for the headless
// view. SDL's software renderer makes a temporary surface (and its blit map) for every blended
// triangle, which costs more than the pixels themselves; this draws each triangle in one pass
// over its rows, with Gouraud colours and an optional texture (nearest texel, clamped) modulated by
// them. Colours and texels are premultiplied by their alpha and blended as
// dst = src + dst × (1 − src alpha), so a vertex alpha of 0 adds light and one blend serves both
// of the painter's modes. Pixel centres sit at +0.5; a top-left rule gives every pixel on an edge
// shared by two triangles to exactly one of them, so fans and strips blend no seam. Nothing is
// allocated.
#pragma once

#include <SDL2/SDL.h>

#include <span>

class SurfaceRasterizer {
 public:
  /// Draws into `target`, which must be SDL_PIXELFORMAT_ARGB8888 and outlive the rasterizer.
  explicit SurfaceRasterizer(SDL_Surface* target);

  /// Multiplies every pixel of an ARGB8888 surface by its alpha, in place.
  static void Premultiply(SDL_Surface* surface);
  /// `c` times its alpha; with `additive` the alpha is 0, so it adds light and darkens nothing.
  static SDL_Color Premultiplied(SDL_Color c, bool additive);

  /// Limits drawing to `clip` (clamped to the surface); the whole surface without one.
  void SetClip(const SDL_Rect* clip);
  /// Draws `indices` (three per triangle) over `vertices` (premultiplied colours); `texture`
  /// (ARGB8888, premultiplied) may be null for plain colours. Texture coordinates run 0..1.
  void Draw(SDL_Surface* texture, std::span<const SDL_Vertex> vertices,
            std::span<const int> indices);

 private:
  struct Span;
  void Triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
  template <bool Textured, bool Uniform>
  void Rows(const Span& s);

  SDL_Surface* _target;
  int _x0, _y0, _x1, _y1;  // clip, half-open
  // State of the current Draw call.
  const Uint32* _texels = nullptr;
  int _texW = 0, _texH = 0, _texPitch = 0;  // pitch in texels
};
