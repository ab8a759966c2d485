// XpCurve: the authored curve from a level number to the experience needed to reach it from the
// level below. Loading rejects a curve that would ask for 0 or less at a level a run can reach
// (every level from 2 up), since such a level would be gained over and over by one pickup.
#pragma once

#include "runtime/core/Curve.h"

class XpCurve : public Curve {
 public:
  using Curve::Curve;
  /// Experience needed to go from `level` to `level` + 1: the curve at `level` + 1, truncated.
  int Threshold(int level) const;
  /// The lowest level whose next threshold is 0 or less, or 0 when every level has one above 0.
  int FirstLevelWithoutThreshold() const;
};

template <>
struct FieldTraits<XpCurve> : ValueFieldTraits<XpCurve> {
  static void Load(const Json& j, XpCurve& v, LoadContext& ctx);
};
