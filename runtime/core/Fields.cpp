/*
 * Turns JSON into typed fields and copies those fields between objects. A class lists its fields
 * through a describe function, and different visitors run over that list to load values, to pair
 * up fields for copying, or to recycle and reuse storage. The loaders reject JSON that does not
 * fit by throwing an AssetError that names the file and the place in it. References to other
 * objects are only queued while loading and are set by a later resolve step. The layer table must
 * be filled before masks written as layer names are loaded.
 */
#include "runtime/core/Fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/core/Component.h"

#include "runtime/core/GameObject.h"
#include "runtime/core/JsonReader.h"

// ---- Load context -----------------------------------------------------------------------------

std::string LoadContext::Path() const {
  // Keys "hull" and "armour" give "/hull/armour"; at the top level the result is "/".
  std::string p;
  for (const std::string& k : _path) p += "/" + k;
  return p.empty() ? "/" : p;
}

// Leaves by throwing, so loaders put their checks first and read the value after them without a
// further test.
void LoadContext::Fail(std::string_view expected) const {
  throw AssetError(_file + ": at " + Path() + ": expected " + std::string(expected));
}

void LoadContext::Fail(std::string_view expected, const Json& got) const {
  std::string text = JsonReader::Excerpt(got);
  throw AssetError(_file + ": at " + Path() + ": expected " + std::string(expected) + ", found " +
                   text);
}

void LoadContext::DeferReference(std::string path, std::function<bool(GameObject*)> resolve,
                                 std::string expected) {
  // The JSON path, owner and root are taken now because they describe the field being read; by the
  // time the reference is resolved the context has moved on.
  _pending.push_back(
      {std::move(path), Path(), std::move(expected), owner, root, std::move(resolve)});
}

void LoadContext::ResolveReferences() {
  for (Pending& p : _pending) {
    Transform* start = nullptr;
    std::string_view path = p.path;
    // A leading slash searches from the template's root, any other path from the object that owned
    // the field when it was read.
    if (!path.empty() && path[0] == '/') {
      start = p.root ? &p.root->transform() : nullptr;
      path.remove_prefix(1);
    } else {
      start = p.owner ? &p.owner->transform() : nullptr;
    }
    Transform* t = start ? start->Find(path) : nullptr;
    auto fail = [&](const std::string& what) {
      throw AssetError(_file + ": at " + p.jsonPath + ": expected " + what + " (\"" + p.path +
                       "\")");
    };
    // `fail` throws, so `t` is not null on the next line.
    if (!t) fail("a path to an object inside this template");
    if (!p.resolve(&t->gameObject())) fail(p.expected);
  }
  _pending.clear();
}

// ---- Clone context ---------------------------------------------------------------------------

void CloneContext::Seal() {
  // Orders the pairs by source pointer, which the binary search in Map depends on.
  std::sort(_map.begin(), _map.end());
  _sorted = true;
}

// An object without an entry maps to itself, so a reference to something outside the cloned set
// still points at the same object in the copy. Before Seal the pairs are searched one by one,
// which works in whatever order they were added.
Object* CloneContext::Map(Object* source) const {
  if (_sorted) {
    auto it = std::lower_bound(
        _map.begin(), _map.end(), source,
        [](const std::pair<Object*, Object*>& p, Object* s) { return p.first < s; });
    return it != _map.end() && it->first == source ? it->second : source;
  }
  for (const auto& [from, to] : _map)
    if (from == source) return to;
  return source;
}

// ---- Described classes ------------------------------------------------------------------------

namespace {

// Decides what a required field refuses: null, "", [] and {}. Zero and false count as values.
bool IsEmptyValue(const Json& j) {
  if (j.is_string()) return j.get_ref<const std::string&>().empty();
  return j.is_null() || ((j.is_array() || j.is_object()) && j.empty());
}

// "1", "0.5", "1e+30": bounds as an author would write them.
std::string NumberText(double d) {
  std::ostringstream o;
  o << d;
  return o.str();
}

class LoadVisitor : public Fields {
 public:
  LoadVisitor(const Json& j, LoadContext& ctx) : _j(j), _ctx(ctx) {}
  void Field(const char* name, void* value, const FieldOps& ops, const FieldRule& rule) override {
    // Recorded before the lookup, so an absent field still appears among the known names in
    // LoadDescribed's error. Only a view is kept: the name must outlive the visitor.
    seen.push_back(name);
    auto it = _j.find(name);
    LoadContext::Scope s(_ctx, name);
    if (it == _j.end()) {
      // Absent fields keep their defaults, or the template's values on an instance.
      if (rule.required && !_ctx.overriding) _ctx.Fail("a value: this field is required");
      return;
    }
    if (rule.required && IsEmptyValue(*it))
      _ctx.Fail("a value: this field is required and may not be null or empty", *it);
    ops.load(*it, value, _ctx);
    // The bounds are tested on the JSON number itself, after the type's own loader has accepted
    // it. Values written as strings, lists or objects are not held to them.
    if (it->is_number() && !(it->get<double>() >= rule.min && it->get<double>() <= rule.max))
      _ctx.Fail("a number from " + NumberText(rule.min) + " to " + NumberText(rule.max), *it);
  }
  std::vector<std::string_view> seen;

 private:
  const Json& _j;
  LoadContext& _ctx;
};

struct FieldSlot {
  const char* name;
  void* value;
  const FieldOps* ops;
};

// Lists the fields without touching their values. Each slot keeps the address of the FieldOps,
// which must therefore outlive the copy.
class CollectVisitor : public Fields {
 public:
  explicit CollectVisitor(std::vector<FieldSlot>& out) : _out(out) {}
  void Field(const char* name, void* value, const FieldOps& ops, const FieldRule&) override {
    _out.push_back({name, value, &ops});
  }

 private:
  std::vector<FieldSlot>& _out;
};

}  // namespace

namespace detail {

void LoadDescribed(const std::function<void(Fields&)>& describe, const Json& j, LoadContext& ctx,
                   std::initializer_list<std::string_view> reserved) {
  if (!j.is_object()) ctx.Fail("an object", j);
  LoadVisitor v(j, ctx);
  describe(v);
  // Runs after describe, since `seen` is complete only then. A misspelt key thus stops the load
  // instead of leaving the field silently at its default. Keys in `reserved` pass without being
  // fields.
  for (auto& [key, value] : j.items()) {
    bool known = std::find(v.seen.begin(), v.seen.end(), key) != v.seen.end() ||
                 std::find(reserved.begin(), reserved.end(), key) != reserved.end();
    if (!known) {
      LoadContext::Scope s(ctx, key);
      std::string names;
      for (std::string_view n : v.seen) names += (names.empty() ? "" : ", ") + std::string(n);
      ctx.Fail("a known field (" + (names.empty() ? std::string("none") : names) + ")");
    }
  }
}

void CopyDescribed(const std::function<void(Fields&)>& describeDst,
                   const std::function<void(Fields&)>& describeSrc, CloneContext& ctx) {
  // Scratch lists are reused so cloning a warm template allocates no field tables.
  // A deque: growing it for nested structs keeps the outer levels' lists in place.
  static std::deque<std::vector<FieldSlot>> pool;
  static size_t depth = 0;
  // Each nesting level owns two lists: level 0 uses 0 and 1, and a struct copied inside it uses 2
  // and 3. Sharing them would clear the outer lists while the loop below still reads them.
  if (pool.size() < (depth + 1) * 2) pool.resize((depth + 1) * 2);
  std::vector<FieldSlot>& dst = pool[depth * 2];
  std::vector<FieldSlot>& src = pool[depth * 2 + 1];
  dst.clear();
  src.clear();
  ++depth;
  CollectVisitor cd(dst), cs(src);
  describeDst(cd);
  describeSrc(cs);
  // Fields are paired by position, not by name, so both describe calls must list the same fields
  // in the same order. A copy may re-enter this function for a nested struct, which is why `depth`
  // stays raised until the loop ends.
  for (size_t i = 0; i < dst.size() && i < src.size(); ++i)
    dst[i].ops->copy(dst[i].value, src[i].value, ctx);
  --depth;
}

int LoadEnum(const Json& j, std::span<const EnumName> names, LoadContext& ctx) {
  // An integer is taken as it is, without being looked up among the names.
  if (detail::FitsInteger(j, INT32_MIN, INT32_MAX)) return static_cast<int>(j.get<int64_t>());
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (const EnumName& n : names)
      if (s == n.name) return n.value;
  }
  std::string list;
  for (const EnumName& n : names) list += (list.empty() ? "" : ", ") + std::string(n.name);
  ctx.Fail(names.empty() ? "an integer" : "one of " + list, j);
}

bool IsNull(const Json& j) {
  return j.is_null();
}
bool IsArray(const Json& j) {
  return j.is_array();
}
bool IsObject(const Json& j) {
  return j.is_object();
}
size_t Size(const Json& j) {
  return j.size();
}
const Json& At(const Json& j, size_t i) {
  return j.at(i);
}
void ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& fn) {
  for (auto& [k, v] : j.items()) fn(k, v);
}

void LoadReference(const Json& j, LoadContext& ctx, std::function<bool(GameObject*)> assign,
                   const char* expected) {
  if (!j.is_string()) ctx.Fail("a path to an object in this template, or null", j);
  // The path is only queued here; `assign` runs when ResolveReferences has found the object, and
  // its false result is reported with `expected`.
  ctx.DeferReference(j.get<std::string>(), std::move(assign), expected);
}

}  // namespace detail

// ---- Value types ------------------------------------------------------------------------------

void FieldTraits<bool>::Load(const Json& j, bool& v, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("true or false", j);
  v = j.get<bool>();
}

namespace detail {

bool FitsInteger(const Json& j, int64_t min, int64_t max) {
  // The reader keeps non-negative numbers unsigned: the minimum still applies to them.
  if (j.is_number_unsigned()) {
    // Compared as unsigned because a large value would turn negative as int64_t:
    // 18446744073709551615 would become -1 and pass a signed maximum. The tests of the signs of
    // `max` and `min` come first so that a negative bound is never cast.
    const uint64_t u = j.get<uint64_t>();
    return max >= 0 && u <= static_cast<uint64_t>(max) &&
           (min <= 0 || u >= static_cast<uint64_t>(min));
  }
  // A number with a fraction part, even 3.0, is stored as floating point and refused here.
  if (!j.is_number_integer()) return false;
  int64_t i = j.get<int64_t>();
  return i >= min && i <= max;
}

bool FitsFloat(const Json& j) {
  // Beyond this a double rounds to infinity as a float (and the plain cast is undefined).
  constexpr double ROUNDS_TO_INFINITY = 0x1.ffffffp+127;
  return j.is_number() && std::fabs(j.get<double>()) < ROUNDS_TO_INFINITY;
}

float ToFloat(const Json& j) {
  constexpr double MAX = std::numeric_limits<float>::max();
  // FitsFloat lets through doubles slightly above the largest float, which would still round down
  // to it. Clamping brings them into range before the cast.
  return static_cast<float>(std::clamp(j.get<double>(), -MAX, MAX));
}

}  // namespace detail

void FieldTraits<int>::Load(const Json& j, int& v, LoadContext& ctx) {
  if (!detail::FitsInteger(j, INT32_MIN, INT32_MAX))
    ctx.Fail("an integer from -2147483648 to 2147483647", j);
  v = static_cast<int>(j.get<int64_t>());
}

void FieldTraits<int64_t>::Load(const Json& j, int64_t& v, LoadContext& ctx) {
  if (!detail::FitsInteger(j, INT64_MIN, INT64_MAX))
    ctx.Fail("an integer from -9223372036854775808 to 9223372036854775807", j);
  v = j.get<int64_t>();
}

void FieldTraits<uint32_t>::Load(const Json& j, uint32_t& v, LoadContext& ctx) {
  if (!detail::FitsInteger(j, 0, UINT32_MAX)) ctx.Fail("an integer from 0 to 4294967295", j);
  v = static_cast<uint32_t>(j.get<uint64_t>());
}

void FieldTraits<float>::Load(const Json& j, float& v, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("a number", j);
  if (!detail::FitsFloat(j)) ctx.Fail("a number within the float range (about 3.4e38)", j);
  v = detail::ToFloat(j);
}

void FieldTraits<double>::Load(const Json& j, double& v, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("a number", j);
  if (!std::isfinite(j.get<double>())) ctx.Fail("a finite number", j);
  v = j.get<double>();
}

void FieldTraits<std::string>::Load(const Json& j, std::string& v, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("a string", j);
  v = j.get<std::string>();
}

namespace {
// Reads a list of exactly N numbers. A wrong shape is reported against the whole list, a number
// too large for a float against its own index, as in "/offset/1".
template <size_t N>
std::array<float, N> Numbers(const Json& j, LoadContext& ctx, const char* expected) {
  if (!j.is_array() || j.size() != N) ctx.Fail(expected, j);
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) {
    if (!j[i].is_number()) ctx.Fail(expected, j);
    if (!detail::FitsFloat(j[i])) {
      LoadContext::Scope s(ctx, std::to_string(i));
      ctx.Fail("a number within the float range (about 3.4e38)", j[i]);
    }
    out[i] = detail::ToFloat(j[i]);
  }
  return out;
}
}  // namespace

void FieldTraits<Vec2>::Load(const Json& j, Vec2& v, LoadContext& ctx) {
  auto a = Numbers<2>(j, ctx, "[x, y]");
  v = {a[0], a[1]};
}

void FieldTraits<Vec3>::Load(const Json& j, Vec3& v, LoadContext& ctx) {
  auto a = Numbers<3>(j, ctx, "[x, y, z]");
  v = {a[0], a[1], a[2]};
}

void FieldTraits<Vec4>::Load(const Json& j, Vec4& v, LoadContext& ctx) {
  auto a = Numbers<4>(j, ctx, "[x, y, z, w]");
  v = {a[0], a[1], a[2], a[3]};
}

void FieldTraits<Quat>::Load(const Json& j, Quat& v, LoadContext& ctx) {
  // Files hold three angles, not the four quaternion components.
  auto a = Numbers<3>(j, ctx, "Euler angles in degrees [x, y, z]");
  v = mathf::Euler(a[0], a[1], a[2]);
}

void FieldTraits<Color>::Load(const Json& j, Color& v, LoadContext& ctx) {
  const char* expected = "a colour: \"#RRGGBB\", \"#RRGGBBAA\", [r, g, b] or [r, g, b, a]";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Checking every digit first means std::stoi below cannot throw or accept a sign or a space.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      ctx.Fail(expected, j);
    // Two hex digits become 0 to 1: "#FF8000" gives 1, 128 / 255 = 0.502 and 0, with alpha 1 as no
    // fourth pair is present.
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail(expected, j);
  // Alpha stays 1 when only three numbers are given. List components are used as written, neither
  // divided by 255 nor limited to 0 to 1.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number() || !detail::FitsFloat(j[i])) ctx.Fail(expected, j);
    c[i] = detail::ToFloat(j[i]);
  }
  v = {c[0], c[1], c[2], c[3]};
}

// ---- Layers -----------------------------------------------------------------------------------

namespace {
std::array<std::string, 32>& LayerNames() {
  // Built on first use, so layer 0 has its name even when no configuration has been set.
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& names = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < 32 ? LayerNames()[layer] : none;
}

void Layers::Set(const std::vector<std::string>& names) {
  auto& table = LayerNames();
  // Replaces the whole table: slots beyond the given list are cleared, and names after the 32nd
  // are ignored.
  for (int i = 0; i < 32; ++i) table[i] = i < static_cast<int>(names.size()) ? names[i] : "";
  if (table[0].empty()) table[0] = "Default";
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m;
  // Names that are not in the table are skipped without an error, unlike in the JSON loader below.
  // Layers 0 and 3 give 1 | 8 = 9.
  for (std::string_view n : names)
    if (int l = NameToLayer(n); l >= 0) m.value |= 1u << l;
  return m;
}

void FieldTraits<LayerMask>::Load(const Json& j, LayerMask& v, LoadContext& ctx) {
  if (j.is_number()) {
    if (!detail::FitsInteger(j, 0, UINT32_MAX))
      ctx.Fail("a list of layer names, or a bit mask from 0 to 4294967295", j);
    v.value = static_cast<uint32_t>(j.get<uint64_t>());
    return;
  }
  if (!j.is_array()) ctx.Fail("a list of layer names", j);
  // Cleared first so that a list replaces the mask already in the field instead of adding to it;
  // an empty list therefore means no layers.
  v.value = 0;
  for (const Json& n : j) {
    int l = n.is_string() ? Layers::NameToLayer(n.get<std::string>()) : -1;
    if (l < 0) ctx.Fail("a layer name from Config/Layers", n);
    v.value |= 1u << l;
  }
}

namespace {
// Gives back the storage held by a component's or struct's fields. A null `recycle` marks a type
// with nothing to give back.
class RecycleVisitor final : public Fields {
 public:
  void Field(const char*, void* value, const FieldOps& ops, const FieldRule&) override {
    if (ops.recycle) ops.recycle(value);
  }
  void KeptStorage(void* v, FieldStorageFn recycle, KeptReuseFn, size_t) override { recycle(v); }
};
// The counterpart of RecycleVisitor for storage reported through KeptStorage: it asks for a buffer
// of at least the given size. Ordinary fields are left alone here.
class ReuseVisitor final : public Fields {
 public:
  void Field(const char*, void*, const FieldOps&, const FieldRule&) override {}
  void KeptStorage(void* v, FieldStorageFn, KeptReuseFn reuse, size_t atLeast) override {
    reuse(v, atLeast);
  }
};
}  // namespace

// Reaches only what Describe lists, so a buffer that is not mentioned there is not recycled.
void RecycleFields(Component& c) {
  RecycleVisitor visitor;
  c.Describe(visitor);
}

namespace detail {
// Does the same for a nested struct, which has a describe function instead of being a Component.
void RecycleDescribed(const std::function<void(Fields&)>& describe) {
  RecycleVisitor visitor;
  describe(visitor);
}
}  // namespace detail

void ReuseKeptStorage(Component& c) {
  ReuseVisitor visitor;
  c.Describe(visitor);
}
