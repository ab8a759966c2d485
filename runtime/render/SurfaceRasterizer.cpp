/*
 * Scan-converts triangles into a 32-bit surface, one row of pixels at a time. Draw locks the
 * surfaces, sets the texture state that Triangle and Rows read, and passes on each valid index
 * triple. Triangle rejects what cannot show, sorts the corners by y and prepares edge slopes and
 * linear planes in a Span, and Rows walks that Span, steps the planes from pixel to pixel and
 * blends. Colours must arrive already multiplied by alpha, through Premultiplied for vertices and
 * Premultiply for textures, because the blend never multiplies the source by its own alpha.
 */
#include "runtime/render/SurfaceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// a × b / 255, rounded, for 8-bit channels.
inline int Mul255(int a, int b) {
  // Exact rounding without a division: 255 × 255 gives t = 65153, and (65153 + 254) >> 8 = 255, so
  // full times full stays full.
  int t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// A value over a triangle as a plane in view pixels: v(x, y) = base + dx x + dy y.
struct Plane {
  float base = 0, dx = 0, dy = 0;
  float At(float x, float y) const { return base + dx * x + dy * y; }
};

// Solves the two edge equations for the gradients. `inverseArea` carries the sign of the winding,
// which cancels, so either winding gives the same plane. Corners (0,0), (10,0), (0,10) with values
// 0, 100, 50 give dx = 10, dy = 5, base = 0.
Plane PlaneOf(const SDL_FPoint (&p)[3], const float (&v)[3], float inverseArea) {
  float ex1 = p[1].x - p[0].x, ey1 = p[1].y - p[0].y;
  float ex2 = p[2].x - p[0].x, ey2 = p[2].y - p[0].y;
  float d1 = v[1] - v[0], d2 = v[2] - v[0];
  Plane plane;
  plane.dx = (d1 * ey2 - d2 * ey1) * inverseArea;
  plane.dy = (d2 * ex1 - d1 * ex2) * inverseArea;
  plane.base = v[0] - plane.dx * p[0].x - plane.dy * p[0].y;
  return plane;
}

// x where an edge crosses the row centre `yc`, from its upper end `top`. Both triangles that share
// an edge compute this from the same end with the same operations, so they agree to the bit.
inline float EdgeX(SDL_FPoint top, float slope, float yc) {
  return top.x + (yc - top.y) * slope;
}

// A flat edge gets slope 0 instead of a division by zero; no row centre is ever measured against
// it, since the other edges cover those rows.
inline float Slope(SDL_FPoint top, SDL_FPoint bottom) {
  float dy = bottom.y - top.y;
  return dy > 0 ? (bottom.x - top.x) / dy : 0.0f;
}

// Serves both ends of a half-open range, for rows as well as columns. An edge at 2.5 gives 2: as a
// left edge it includes pixel 2, as a right edge it stops before it.
inline int PixelEdge(float x) {
  // A pixel is covered when its centre lies at or right of a left edge and left of a right edge.
  return static_cast<int>(std::ceil(x - 0.5f));
}

// A NaN would pass through the clamps, break the ordering of the corner sort and make the
// float-to-int casts undefined.
bool Finite(const SDL_Vertex& v) {
  return std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
         std::isfinite(v.tex_coord.x) && std::isfinite(v.tex_coord.y);
}

// Coordinates far outside any view are pulled in so the integer row and column maths holds.
constexpr float LIMIT = 1 << 20;

}  // namespace

// {200, 100, 50, 128} becomes {100, 50, 25, 128}, or the same colour with alpha 0 when additive,
// which makes the blend keep the whole destination.
SDL_Color SurfaceRasterizer::Premultiplied(SDL_Color c, bool additive) {
  auto mul = [](int v, int a) {
    int t = v * a + 128;
    return static_cast<Uint8>((t + (t >> 8)) >> 8);
  };
  return {mul(c.r, c.a), mul(c.g, c.a), mul(c.b, c.a), additive ? Uint8(0) : c.a};
}

// Run this once per surface: a second pass would multiply by alpha again and darken soft edges. If
// the lock fails, the pixels stay as they were.
void SurfaceRasterizer::Premultiply(SDL_Surface* s) {
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      SDL_Color c = Premultiplied({static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                   static_cast<Uint8>(p), static_cast<Uint8>(p >> 24)},
                                  false);
      row[x] = (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// What Rows needs of one triangle. The long edge runs from top to bottom; the upper and lower
// edges meet at `mid` on the other side. The colour planes are filled only when corner colours
// differ, and u and v only with a texture.
struct SurfaceRasterizer::Span {
  SDL_FPoint top, mid, bottom;  // the corners sorted by y
  float slopeLong, slopeUpper, slopeLower;
  bool midOnLeft;
  int yBegin, yEnd;
  Plane r, g, b, a, u, v;  // colour 0..255 (+0.5 to round), texel coordinates
  SDL_Color colour;        // when every corner has the same colour
};

SurfaceRasterizer::SurfaceRasterizer(SDL_Surface* target) : _target(target) {
  SetClip(nullptr);
}

void SurfaceRasterizer::SetClip(const SDL_Rect* clip) {
  _x0 = 0, _y0 = 0, _x1 = _target->w, _y1 = _target->h;
  if (!clip) return;
  // On a surface 100 wide, x = -10 with w = 30 gives columns 0 to 20. The far edges are clamped no
  // lower than the near ones, so a clip outside the surface becomes empty and Draw returns at
  // once.
  _x0 = std::clamp(clip->x, 0, _target->w);
  _y0 = std::clamp(clip->y, 0, _target->h);
  _x1 = std::clamp(clip->x + clip->w, _x0, _target->w);
  _y1 = std::clamp(clip->y + clip->h, _y0, _target->h);
}

void SurfaceRasterizer::Draw(SDL_Surface* texture, std::span<const SDL_Vertex> vertices,
                             std::span<const int> indices) {
  if (_x0 >= _x1 || _y0 >= _y1) return;
  if (texture &&
      (texture->format->format != SDL_PIXELFORMAT_ARGB8888 || texture->w <= 0 || texture->h <= 0))
    return;
  bool lockTexture = texture && SDL_MUSTLOCK(texture);
  if (lockTexture && SDL_LockSurface(texture) != 0) return;
  bool lockTarget = SDL_MUSTLOCK(_target);
  // The texture is already locked here, so this exit has to release it.
  if (lockTarget && SDL_LockSurface(_target) != 0) {
    if (lockTexture) SDL_UnlockSurface(texture);
    return;
  }
  _texels = texture ? static_cast<const Uint32*>(texture->pixels) : nullptr;
  _texW = texture ? texture->w : 0;
  _texH = texture ? texture->h : 0;
  _texPitch = texture ? texture->pitch / 4 : 0;
  const int count = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    // A bad index drops only its own triangle; one or two indices left over at the end are ignored
    // by the loop condition.
    if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
    Triangle(vertices[static_cast<size_t>(ia)], vertices[static_cast<size_t>(ib)],
             vertices[static_cast<size_t>(ic)]);
  }
  if (lockTarget) SDL_UnlockSurface(_target);
  if (lockTexture) SDL_UnlockSurface(texture);
  _texels = nullptr;
}

void SurfaceRasterizer::Triangle(const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc) {
  if (!Finite(va) || !Finite(vb) || !Finite(vc)) return;
  const SDL_Vertex* v[3] = {&va, &vb, &vc};
  SDL_FPoint p[3];
  for (int i = 0; i < 3; ++i)
    p[i] = {std::clamp(v[i]->position.x, -LIMIT, LIMIT),
            std::clamp(v[i]->position.y, -LIMIT, LIMIT)};
  // Twice the signed area. The negated test below also rejects NaN, and keeps 1 / area finite.
  float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (!(std::fabs(area) > 1e-6f)) return;

  Span s;
  int order[3] = {0, 1, 2};
  // Ties in y are broken by x, so a flat top has `mid` to the right of `top` and a flat bottom has
  // it to the left of `bottom`, which settles `midOnLeft` for both.
  std::sort(order, order + 3,
            [&](int i, int j) { return p[i].y < p[j].y || (p[i].y == p[j].y && p[i].x < p[j].x); });
  s.top = p[order[0]], s.mid = p[order[1]], s.bottom = p[order[2]];
  s.yBegin = std::max(PixelEdge(s.top.y), _y0);
  s.yEnd = std::min(PixelEdge(s.bottom.y), _y1);
  if (s.yBegin >= s.yEnd) return;
  float minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
  if (PixelEdge(maxX) <= _x0 || PixelEdge(minX) >= _x1) return;
  s.slopeLong = Slope(s.top, s.bottom);
  s.slopeUpper = Slope(s.top, s.mid);
  s.slopeLower = Slope(s.mid, s.bottom);
  s.midOnLeft = s.mid.x < EdgeX(s.top, s.slopeLong, s.mid.y);

  float inverseArea = 1.0f / area;
  // The 0.5 offset on colours turns the truncating cast in Rows into rounding: 99.6 becomes 100.1,
  // then 100. Texel coordinates get none, since truncation already picks the texel.
  auto plane = [&](auto channel, float offset) {
    float values[3] = {channel(*v[0]) + offset, channel(*v[1]) + offset, channel(*v[2]) + offset};
    return PlaneOf(p, values, inverseArea);
  };
  const SDL_Color c0 = va.color, c1 = vb.color, c2 = vc.color;
  auto same = [](SDL_Color x, SDL_Color y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  };
  bool uniform = same(c0, c1) && same(c0, c2);
  s.colour = c0;
  // Only all four channels at zero mean nothing to draw; alpha 0 with some colour still adds
  // light.
  if (uniform && (c0.r | c0.g | c0.b | c0.a) == 0) return;
  if (!uniform) {
    s.r = plane([](const SDL_Vertex& x) { return static_cast<float>(x.color.r); }, 0.5f);
    s.g = plane([](const SDL_Vertex& x) { return static_cast<float>(x.color.g); }, 0.5f);
    s.b = plane([](const SDL_Vertex& x) { return static_cast<float>(x.color.b); }, 0.5f);
    s.a = plane([](const SDL_Vertex& x) { return static_cast<float>(x.color.a); }, 0.5f);
  }
  if (_texels) {
    float w = static_cast<float>(_texW), h = static_cast<float>(_texH);
    s.u = plane([w](const SDL_Vertex& x) { return x.tex_coord.x * w; }, 0.0f);
    s.v = plane([h](const SDL_Vertex& x) { return x.tex_coord.y * h; }, 0.0f);
  }

  // Texture and colour choices are made here once per triangle, so the pixel loop carries no
  // branch for them.
  if (_texels)
    uniform ? Rows<true, true>(s) : Rows<true, false>(s);
  else
    uniform ? Rows<false, true>(s) : Rows<false, false>(s);
}

template <bool Textured, bool Uniform>
void SurfaceRasterizer::Rows(const Span& s) {
  auto* pixels = static_cast<Uint8*>(_target->pixels);
  const int pitch = _target->pitch;
  const int cr0 = s.colour.r, cg0 = s.colour.g, cb0 = s.colour.b, ca0 = s.colour.a;
  for (int y = s.yBegin; y < s.yEnd; ++y) {
    float yc = static_cast<float>(y) + 0.5f;
    float xLong = EdgeX(s.top, s.slopeLong, yc);
    float xShort = yc < s.mid.y ? EdgeX(s.top, s.slopeUpper, yc) : EdgeX(s.mid, s.slopeLower, yc);
    float left = s.midOnLeft ? xShort : xLong, right = s.midOnLeft ? xLong : xShort;
    int xl = std::max(PixelEdge(left), _x0), xr = std::min(PixelEdge(right), _x1);
    if (xl >= xr) continue;
    // Planes are evaluated at the first pixel left after clipping, so a clip never shifts colours
    // or texture.
    float xc = static_cast<float>(xl) + 0.5f;
    float r = 0, g = 0, b = 0, a = 0, u = 0, v = 0;
    if constexpr (!Uniform) r = s.r.At(xc, yc), g = s.g.At(xc, yc), b = s.b.At(xc, yc);
    if constexpr (!Uniform) a = s.a.At(xc, yc);
    if constexpr (Textured) u = s.u.At(xc, yc), v = s.v.At(xc, yc);
    auto* row = reinterpret_cast<Uint32*>(pixels + y * pitch);
    for (int x = xl; x < xr; ++x) {
      int cr = cr0, cg = cg0, cb = cb0, ca = ca0;
      if constexpr (!Uniform) {
        cr = static_cast<int>(r), cg = static_cast<int>(g), cb = static_cast<int>(b);
        ca = static_cast<int>(a);
        r += s.r.dx, g += s.g.dx, b += s.b.dx, a += s.a.dx;
      }
      int sr = cr, sg = cg, sb = cb, sa = ca;
      if constexpr (Textured) {
        // Coordinate 1.0 on a texture 64 wide gives 64, which is pulled back to the last texel,
        // 63.
        int tx = std::clamp(static_cast<int>(u), 0, _texW - 1);
        int ty = std::clamp(static_cast<int>(v), 0, _texH - 1);
        u += s.u.dx, v += s.v.dx;
        Uint32 t = _texels[ty * _texPitch + tx];
        // Colours and texel coordinates have already been stepped, so skipping here keeps the next
        // pixel aligned.
        if (t == 0) continue;
        sa = Mul255(static_cast<int>(t >> 24), ca);
        sr = Mul255(static_cast<int>((t >> 16) & 255), cr);
        sg = Mul255(static_cast<int>((t >> 8) & 255), cg);
        sb = Mul255(static_cast<int>(t & 255), cb);
      }
      if ((sr | sg | sb | sa) == 0) continue;
      Uint32 d = row[x];
      int dr = static_cast<int>((d >> 16) & 255), dg = static_cast<int>((d >> 8) & 255);
      int db = static_cast<int>(d & 255), da = static_cast<int>(d >> 24);
      // With sa = 128 over an opaque pixel, keep = 127 and alpha becomes 128 + 127 = 255, so
      // opaque stays opaque. With sa = 0 the destination keeps its colour and alpha, and the
      // source is simply added.
      if (sa > 0) {
        int keep = 255 - sa;
        dr = Mul255(dr, keep), dg = Mul255(dg, keep), db = Mul255(db, keep);
        da = std::min(sa + Mul255(da, keep), 255);
      }
      // Added light can pass 255, and without the cap the excess would spill into the neighbouring
      // channel when packed.
      dr = std::min(dr + sr, 255), dg = std::min(dg + sg, 255), db = std::min(db + sb, 255);
      row[x] = (static_cast<Uint32>(da) << 24) | (static_cast<Uint32>(dr) << 16) |
               (static_cast<Uint32>(dg) << 8) | static_cast<Uint32>(db);
    }
  }
}
