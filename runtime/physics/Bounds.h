// Bounds: an axis-aligned box in world space, the extent colliders report.
#pragma once

#include "runtime/core/Math.h"

struct Bounds {
  Vec3 center{0};
  /// Half the size on each axis (never negative).
  Vec3 extents{0};

  /// Full size on each axis.
  Vec3 size() const { return extents * 2.0f; }
  /// Corner with the smallest coordinates.
  Vec3 min() const { return center - extents; }
  /// Corner with the largest coordinates.
  Vec3 max() const { return center + extents; }
  /// True when `p` lies inside or on the box.
  bool Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  /// True when the two boxes overlap or touch.
  bool Intersects(const Bounds& o) const {
    Vec3 d = glm::abs(o.center - center);
    Vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  /// The point of the box nearest to `p` (`p` itself when inside).
  Vec3 ClosestPoint(const Vec3& p) const { return glm::clamp(p, min(), max()); }
  /// Grows the box to include `p`.
  void Encapsulate(const Vec3& p) {
    Vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
};
