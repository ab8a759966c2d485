/*
 * Builds each picture by passing a per-pixel function to Paint, which allocates the surface and
 * fills it row by row. Hard shapes get their edges from Coverage, which tests sample points inside
 * each pixel, while the soft circle computes its opacity directly. The white pictures carry their
 * form in alpha alone. If the surface cannot be made, the null goes straight back to the caller.
 */
#include "runtime/platform/Images.h"

#include <algorithm>
#include <cmath>

namespace images {
namespace {

constexpr int SUPERSAMPLES = 4;  // per axis, for edge coverage

SDL_Surface* NewSurface(int size) {
  return SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
}

Uint32 Pack(float r, float g, float b, float a) {
  // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5, then 128. The clamp keeps a
  // channel from spilling into its neighbour's bits.
  auto c = [](float v) { return static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Fraction of the pixel (x, y) inside `inside(px, py)`, px/py in pixel units from the top-left.
template <class Inside>
float Coverage(int x, int y, Inside inside) {
  int hits = 0;
  for (int sy = 0; sy < SUPERSAMPLES; ++sy)
    for (int sx = 0; sx < SUPERSAMPLES; ++sx) {
      // Samples sit at the centres of a 4 by 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875, so
      // opacity moves in steps of 1/16.
      float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / SUPERSAMPLES;
      float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / SUPERSAMPLES;
      if (inside(px, py)) ++hits;
    }
  return static_cast<float>(hits) / (SUPERSAMPLES * SUPERSAMPLES);
}

// Fills every pixel with `shade(x, y)` → packed ARGB.
template <class Shade>
SDL_Surface* Paint(int size, Shade shade) {
  SDL_Surface* s = NewSurface(size);
  if (!s) return nullptr;
  for (int y = 0; y < size; ++y) {
    // The pitch is in bytes and may exceed size * 4, so the row is found through a byte pointer
    // before the cast to pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < size; ++x) row[x] = shade(x, y);
  }
  return s;
}

// `t` holds three corners as x, y pairs. The point is inside when it lies on the same side of all
// three edges, whichever way the corners wind; a point on an edge counts as inside.
bool InTriangle(float px, float py, const float (&t)[6]) {
  auto side = [&](int i, int j) {
    return (t[j] - t[i]) * (py - t[i + 1]) - (t[j + 1] - t[i + 1]) * (px - t[i]);
  };
  float a = side(0, 2), b = side(2, 4), c = side(4, 0);
  return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

}  // namespace

SDL_Surface* MakeSquare(int size) {
  return Paint(size, [](int, int) { return Pack(1, 1, 1, 1); });
}

SDL_Surface* MakeDisc(int size) {
  float c = static_cast<float>(size) * 0.5f;
  return Paint(size, [&](int x, int y) {
    float a = Coverage(x, y, [&](float px, float py) {
      return (px - c) * (px - c) + (py - c) * (py - c) <= c * c;
    });
    return Pack(1, 1, 1, a);
  });
}

SDL_Surface* MakeRing(int size, float thickness) {
  float c = static_cast<float>(size) * 0.5f;
  // A thickness of half the size or more gives an inner radius of 0, and so a full disc.
  float inner = std::max(0.0f, c - thickness);
  return Paint(size, [&](int x, int y) {
    float a = Coverage(x, y, [&](float px, float py) {
      float d2 = (px - c) * (px - c) + (py - c) * (py - c);
      return d2 <= c * c && d2 >= inner * inner;
    });
    return Pack(1, 1, 1, a);
  });
}

SDL_Surface* MakeSoftCircle(int size, float power) {
  float c = static_cast<float>(size) * 0.5f;
  return Paint(size, [&](int x, int y) {
    float dx = (static_cast<float>(x) + 0.5f - c) / c, dy = (static_cast<float>(y) + 0.5f - c) / c;
    // Distance is in radii, so the square's corners lie beyond 1 and clamp to 0. Halfway out, t is
    // 0.5, the smoothstep gives 0.5, and a power of 2 makes it 0.25.
    float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    // Smoothstep first so the rim reaches zero without a visible crease.
    float a = std::pow(t * t * (3 - 2 * t), power);
    return Pack(1, 1, 1, a);
  });
}

SDL_Surface* MakeShape(int size, const std::function<bool(float u, float v)>& inside) {
  float s = static_cast<float>(size);
  return Paint(size, [&](int x, int y) {
    float a = Coverage(x, y, [&](float px, float py) { return inside(px / s, py / s); });
    return Pack(1, 1, 1, a);
  });
}

SDL_Surface* MakeIcon(int size) {
  float s = static_cast<float>(size);
  float c = s * 0.5f;
  // Ship: an arrow head pointing up, with a notch at the tail.
  const float left[6] = {c, s * 0.16f, c, s * 0.70f, s * 0.24f, s * 0.82f};
  // Both halves share the edge from the tip to the notch; since edge points count as inside, no
  // seam shows between them.
  const float right[6] = {c, s * 0.16f, s * 0.76f, s * 0.82f, c, s * 0.70f};
  return Paint(size, [&](int x, int y) {
    float badge = Coverage(x, y, [&](float px, float py) {
      return (px - c) * (px - c) + (py - c) * (py - c) <= c * c;
    });
    float ship = Coverage(x, y, [&](float px, float py) {
      return InTriangle(px, py, left) || InTriangle(px, py, right);
    });
    // Badge: deep blue, lighter towards the top; ship: warm white.
    float shade = 0.10f + 0.12f * (1.0f - static_cast<float>(y) / s);
    float r = shade * 0.6f, g = shade * 0.8f, b = shade * 2.0f;
    // Blends from badge to ship colour by the ship's coverage: 0 keeps the badge, 1 gives the full
    // ship colour. Alpha comes from the badge alone, so a ship pixel outside it would be
    // invisible.
    r += (1.00f - r) * ship;
    g += (0.93f - g) * ship;
    b += (0.80f - b) * ship;
    return Pack(r, g, b, badge);
  });
}

}  // namespace images
