/*
 * Builds, loads and samples keyed curves. Loading reads the keys from JSON, fills in the tangents
 * that were left out and passes the list to the constructor, which puts it in time order. Evaluate
 * relies on that order for its binary search.
 */
#include "runtime/core/Curve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

Curve::Curve(std::vector<CurveKey> keys) : _keys(std::move(keys)) {
  // A stable insertion sort: curves have a few keys, and std::stable_sort takes a heap buffer.
  for (size_t i = 1; i < _keys.size(); ++i) {
    CurveKey key = _keys[i];
    size_t j = i;
    // The strict comparison keeps keys of equal time in their given order, which decides the value
    // at a step.
    for (; j > 0 && _keys[j - 1].time > key.time; --j) _keys[j] = _keys[j - 1];
    _keys[j] = key;
  }
}

// Default curves of components are made with every copy: their keys take kept buffers.
Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // Both tangents equal the slope of the line, which makes the cubic straight. Equal times give
  // slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  std::vector<CurveKey> keys;
  VectorStore<CurveKey>::Fit(keys, 2);
  keys.push_back({t0, v0, slope, slope});
  keys.push_back({t1, v1, slope, slope});
  return Curve(std::move(keys));
}

Curve Curve::Constant(float value) {
  std::vector<CurveKey> keys;
  VectorStore<CurveKey>::Fit(keys, 1);
  keys.push_back({0, value, 0, 0});
  return Curve(std::move(keys));
}

float Curve::Evaluate(float t) const {
  if (_keys.empty()) return 0;
  if (t <= _keys.front().time) return _keys.front().value;
  if (t >= _keys.back().time) return _keys.back().value;
  // Finds the first key later than t. The clamps above leave t strictly between the end keys, so
  // that key has one before it. Where two inner keys share a time, the later one starts the
  // segment, giving a step.
  auto hi = std::upper_bound(_keys.begin(), _keys.end(), t,
                             [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *hi;
  const CurveKey& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are per unit of time, so dt scales them to the segment. From (0, 0) to (2, 10) with
  // slopes of 5, t = 1 gives s = 0.5 and 0 + 0.125 * 2 * 5 + 0.5 * 10 - 0.125 * 2 * 5 = 5.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void FieldTraits<Curve>::Load(const Json& j, Curve& v, LoadContext& ctx) {
  const char* expected =
      "a curve: a list of keys [t, v], [t, v, in, out] or {time, value, in, out}";
  const Json* list = &j;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end() || j.size() != 1) ctx.Fail(expected, j);
    list = &*it;
  }
  if (!list->is_array()) ctx.Fail(expected, j);
  std::vector<CurveKey> keys;
  std::vector<bool> autoTangent;
  for (size_t i = 0; i < list->size(); ++i) {
    LoadContext::Scope s(ctx, std::to_string(i));
    const Json& k = (*list)[i];
    CurveKey key;
    bool automatic = false;
    if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
      for (const Json& n : k)
        if (!detail::FitsFloat(n)) ctx.Fail(expected, k);
      key.time = detail::ToFloat(k[0]);
      key.value = detail::ToFloat(k[1]);
      automatic = k.size() == 2;
      if (!automatic) {
        key.inTangent = detail::ToFloat(k[2]);
        key.outTangent = detail::ToFloat(k[3]);
      }
    } else if (k.is_object()) {
      // Members left out keep the CurveKey default of 0, and tangents left out stay flat: only the
      // two-number form gets automatic ones.
      for (auto& [name, n] : k.items()) {
        if (!detail::FitsFloat(n)) ctx.Fail(expected, k);
        if (name == "time")
          key.time = detail::ToFloat(n);
        else if (name == "value")
          key.value = detail::ToFloat(n);
        else if (name == "in")
          key.inTangent = detail::ToFloat(n);
        else if (name == "out")
          key.outTangent = detail::ToFloat(n);
        else
          ctx.Fail(expected, k);
      }
    } else {
      ctx.Fail(expected, k);
    }
    // Equal times pass, so a file can author a step.
    if (!keys.empty() && key.time < keys.back().time) ctx.Fail("keys in ascending time", k);
    keys.push_back(key);
    autoTangent.push_back(automatic);
  }
  // Two-number keys take the slopes of their neighbouring segments.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!autoTangent[i]) continue;
    auto slope = [&](size_t a, size_t b) {
      float dt = keys[b].time - keys[a].time;
      return dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.0f;
    };
    // For [0, 0], [2, 10], [4, 10] the middle key gets 5 in and 0 out. The outer tangents of the
    // end keys are 0 and unused, as Evaluate clamps there.
    keys[i].inTangent = i > 0 ? slope(i - 1, i) : 0;
    keys[i].outTangent = i + 1 < keys.size() ? slope(i, i + 1) : 0;
  }
  v = Curve(std::move(keys));
}
