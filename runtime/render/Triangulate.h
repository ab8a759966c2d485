// Triangulate: splits a simple polygon (convex or not, either winding) into triangles by ear
// clipping, for authored ship and asteroid outlines. Runtime-internal.
#pragma once

#include <span>
#include <vector>

#include "runtime/core/Math.h"

/// Appends to `out` three indices into `polygon` per triangle. Returns false, after appending a
/// fan from the first point, when the outline is not simple (it crosses itself).
bool Triangulate(std::span<const Vec2> polygon, std::vector<int>& out);
