#include "runtime/render/Triangulate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

float Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += p[j].x * p[i].y - p[i].x * p[j].y;
  return a * 0.5f;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Points on an edge count as inside, so a touching vertex blocks the ear.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// True when two edges that share no corner cross (authored outlines are small: O(n²) is fine).
bool CrossesItself(std::span<const Vec2> p) {
  size_t n = p.size();
  auto properlyCross = [](Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (properlyCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
    }
  return false;
}

void Fan(int n, std::vector<int>& out) {
  for (int i = 1; i + 1 < n; ++i) out.insert(out.end(), {0, i, i + 1});
}

}  // namespace

bool Triangulate(std::span<const Vec2> polygon, std::vector<int>& out) {
  int n = static_cast<int>(polygon.size());
  if (n < 3) return true;
  if (CrossesItself(polygon)) {
    Fan(n, out);
    return false;
  }
  // Work counter-clockwise whatever the authored winding. The corners left are kept inline for
  // authored outlines (a shape's first draw takes nothing from the heap), past 64 on it.
  std::array<int, 64> inlineRing;
  std::vector<int> heapRing;
  int* ring = inlineRing.data();
  if (n > static_cast<int>(inlineRing.size())) {
    heapRing.resize(n);
    ring = heapRing.data();
  }
  int left = n;
  bool ccw = SignedArea(polygon) > 0;
  for (int i = 0; i < n; ++i) ring[i] = ccw ? i : n - 1 - i;

  size_t start = out.size();
  int guard = 0;
  while (left > 3 && guard++ < n * n) {
    int m = left;
    bool clipped = false;
    for (int i = 0; i < m && !clipped; ++i) {
      int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
      Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner: not an ear
      bool blocked = false;
      for (int j = 0; j < m; ++j) {
        int k = ring[j];
        if (k != ia && k != ib && k != ic && InTriangle(polygon[k], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      std::copy(ring + i + 1, ring + left, ring + i);
      --left;
      clipped = true;
    }
    if (!clipped) {
      // Degenerate leftovers (collinear points) are dropped; a crossing outline gets a fan.
      bool allFlat = true;
      for (int i = 0; i < m && allFlat; ++i)
        allFlat = std::fabs(Cross(polygon[ring[(i + m - 1) % m]], polygon[ring[i]],
                                  polygon[ring[(i + 1) % m]])) < 1e-9f;
      if (allFlat) return true;
      out.resize(start);
      Fan(n, out);
      return false;
    }
  }
  if (left == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return true;
}
