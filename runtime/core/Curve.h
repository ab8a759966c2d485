// Curve: an authored float curve of keys (time, value, in and out tangents), cubic Hermite
// between keys and clamped to the end values outside them.
//
// JSON: { "keys": [ [t, v], [t, v, in, out], { "time": t, "value": v, "in": a, "out": b } ] }
// or the key list alone. A key given as [t, v] gets linear tangents towards its neighbours, so
// a curve of two-number keys is a polyline.
#pragma once

#include <vector>

#include "runtime/core/Fields.h"

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);
  /// A straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  /// A flat curve.
  static Curve Constant(float value);

  /// Value at `t`; the first or last key's value outside the keys; 0 for an empty curve.
  float Evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return _keys; }
  bool empty() const { return _keys.empty(); }
  /// Time of the last key (0 when empty).
  float duration() const { return _keys.empty() ? 0 : _keys.back().time; }

 private:
  friend struct FieldTraits<Curve>;
  std::vector<CurveKey> _keys;  // ascending time
};

template <>
struct FieldTraits<Curve> {
  static void Load(const Json& j, Curve& v, LoadContext& ctx);
  /// A copy's keys take a kept buffer when theirs is too small.
  static void Copy(Curve& d, const Curve& s, CloneContext&) {
    VectorStore<CurveKey>::Ensure(d._keys, s._keys.size());
    d._keys.assign(s._keys.begin(), s._keys.end());
  }
  static void Recycle(Curve& v) { VectorStore<CurveKey>::Put(v._keys); }
};
