#include "loot/XpCurve.h"

#include <cmath>
#include <string>

#include "runtime/core/Math.h"

int XpCurve::Threshold(int level) const {
  return static_cast<int>(std::trunc(Evaluate(static_cast<float>(level) + 1)));
}

int XpCurve::FirstLevelWithoutThreshold() const {
  // Past its last key a curve holds the last value, so the levels up to one past the last key
  // cover every threshold a run can meet.
  constexpr float MAX_CHECKED = 100000;
  int last = static_cast<int>(std::ceil(mathf::Clamp(duration(), 0.0f, MAX_CHECKED)));
  for (int level = 1; level <= last + 1; ++level)
    if (Threshold(level) <= 0) return level;
  return 0;
}

void FieldTraits<XpCurve>::Load(const Json& j, XpCurve& v, LoadContext& ctx) {
  FieldTraits<Curve>::Load(j, v, ctx);
  if (int level = v.FirstLevelWithoutThreshold())
    ctx.Fail("an experience curve above 0 at every level from 2 up (level " +
             std::to_string(level + 1) + " needs " + std::to_string(v.Threshold(level)) + ")");
}
