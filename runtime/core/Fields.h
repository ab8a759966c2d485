// Fields: the one description of a class's serialised fields. A component (or data asset, or
// plain struct) lists each field once in Describe(Fields&):
//
//   void Describe(Fields& f) override {
//     f("radius", radius);                // optional: keeps its default when left out
//     f.Required("target", target);       // the JSON must give it, not null or empty
//     f.Range("count", count, 1, 64);     // a number that must lie in [1, 64]
//   }
//
// and that list drives loading from JSON, cloning template instances (with references to objects
// inside the template re-pointed to the copy) and error messages naming the file and JSON path.
// A required field left out, given as null or as an empty list, object or string stops loading
// with its path; a template instance that overrides some fields of a component need not repeat
// the required ones (its template gave them). Numbers are checked against their type (an int
// holds -2147483648..2147483647, floats are finite and within the float range) and against a
// Range, so a count that sizes an allocation should always get one.
//
// Supported field types: bool, int, int64, uint32, float, double, std::string, Vec2/Vec3/Vec4,
// Quat (Euler degrees in JSON), Color, enums (names via ENUM_NAMES, or integers), LayerMask,
// Ref<T> to objects or components inside the same template ("Turret/FirePoint", "." itself,
// ".." parent, "/A/B" from the template root), pointers to data assets ("@Ships/Scout"),
// const Template* ("@Projectiles/Shot"), std::vector<T>, std::map<std::string, T>, and any
// struct with a `void Describe(Fields&)` member. Other headers add types by specialising
// FieldTraits<T> (see the traits below for the shape).
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "runtime/core/Color.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Recycling.h"

using Json = nlohmann::json;

class GameObject;
class Template;
class DataAsset;

/// A malformed or mistyped asset: names the file, the JSON path and what was expected.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// State of one load: where in which file we are, and references still to resolve.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : _file(std::move(file)) {}

  const std::string& file() const { return _file; }
  /// JSON path of the value being read, like "/components/1/radius".
  std::string Path() const;
  /// Stops the load: throws AssetError "file: at /path: expected <what>".
  [[noreturn]] void Fail(std::string_view expected) const;
  /// Fails with `expected` and what the value actually was.
  [[noreturn]] void Fail(std::string_view expected, const Json& got) const;

  /// Enters a key or index of the JSON path for the duration of a scope.
  class Scope {
   public:
    Scope(LoadContext& ctx, std::string key) : _ctx(ctx) { _ctx._path.push_back(std::move(key)); }
    ~Scope() { _ctx._path.pop_back(); }

   private:
    LoadContext& _ctx;
  };

  /// True while fields are read onto a copy of a template's component (a template instance's
  /// override): required fields may be left out, the template gave them.
  bool overriding = false;
  /// Clears `overriding` for a scope: list and map elements are always read fresh.
  class Fresh {
   public:
    explicit Fresh(LoadContext& ctx) : _ctx(ctx), _was(ctx.overriding) { ctx.overriding = false; }
    ~Fresh() { _ctx.overriding = _was; }

   private:
    LoadContext& _ctx;
    bool _was;
  };

  /// The object whose component is being read (references are relative to it).
  GameObject* owner = nullptr;
  /// The root of the template being read ("/A/B" references start there).
  GameObject* root = nullptr;

  /// Records a reference to resolve once the whole tree is loaded. `resolve` gets the target
  /// object and returns false if it lacks what the field needs (then `expected` is reported).
  void DeferReference(std::string path, std::function<bool(GameObject*)> resolve,
                      std::string expected);
  /// Resolves every recorded reference; fails on the first that finds nothing.
  void ResolveReferences();

 private:
  struct Pending {
    std::string path, jsonPath, expected;
    GameObject* owner;
    GameObject* root;
    std::function<bool(GameObject*)> resolve;
  };
  std::string _file;
  std::vector<std::string> _path;
  std::vector<Pending> _pending;
};

/// Object → copy map while cloning a template instance.
class CloneContext {
 public:
  /// The copy of `source` if it lies inside the cloned tree, else `source` itself.
  Object* Map(Object* source) const;
  void Add(Object* source, Object* copy) {
    _map.emplace_back(source, copy);
    _sorted = false;
  }
  /// Sorts the pairs for lookups; call once every pair is added.
  void Seal();
  /// Empties the map, keeping its storage.
  void Clear() {
    _map.clear();
    _sorted = false;
  }

 private:
  std::vector<std::pair<Object*, Object*>> _map;
  bool _sorted = false;
};

/// Loading and copying of one field type. Specialise for new types; a Recycle(T&) member, when
/// given, hands the field's heap storage back for reuse before its component is deleted.
template <class T, class Enable = void>
struct FieldTraits;

template <class T>
constexpr void (*RecycleOpOf())(void*) {
  if constexpr (requires(T & v) { FieldTraits<T>::Recycle(v); })
    return [](void* v) { FieldTraits<T>::Recycle(*static_cast<T*>(v)); };
  else
    return nullptr;
}

using FieldLoadFn = void (*)(const Json&, void*, LoadContext&);
using FieldCopyFn = void (*)(void*, const void*, CloneContext&);
using FieldStorageFn = void (*)(void*);
struct FieldOps {
  FieldLoadFn load;
  FieldCopyFn copy;
  /// Hands the field's heap storage back for reuse before its owner is deleted (may be null).
  FieldStorageFn recycle = nullptr;
};

template <class T>
const FieldOps& FieldOpsOf() {
  static const FieldOps ops{[](const Json& j, void* v, LoadContext& ctx) {
                              FieldTraits<T>::Load(j, *static_cast<T*>(v), ctx);
                            },
                            [](void* d, const void* s, CloneContext& ctx) {
                              FieldTraits<T>::Copy(*static_cast<T*>(d), *static_cast<const T*>(s),
                                                   ctx);
                            },
                            RecycleOpOf<T>()};
  return ops;
}

/// What a Describe demands of one field beyond its type.
struct FieldRule {
  /// The JSON must give the field, and not as null or an empty list, object or string.
  bool required = false;
  /// A number outside [min, max] fails to load.
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

/// Visitor over a class's described fields.
class Fields {
 public:
  virtual ~Fields() = default;
  /// An optional field: left out of the JSON, it keeps the value it has.
  template <class T>
  void operator()(const char* name, T& value) {
    Field(name, &value, FieldOpsOf<T>(), FieldRule{});
  }
  /// A field the JSON must give (not null, not an empty list, object or string).
  template <class T>
  void Required(const char* name, T& value) {
    Field(name, &value, FieldOpsOf<T>(), FieldRule{.required = true});
  }
  /// An optional number field that must lie in [min, max] when given.
  template <class T>
  void Range(const char* name, T& value, double min, double max) {
    static_assert(std::is_arithmetic_v<T>, "Range applies to number fields");
    Field(name, &value, FieldOpsOf<T>(), FieldRule{.min = min, .max = max});
  }
  /// One described field: `ops` loads and copies the value at `value`.
  virtual void Field(const char* name, void* value, const FieldOps& ops, const FieldRule& rule) = 0;

  /// A list the component fills while it runs (never loaded or copied) whose buffer should
  /// outlive the component: it goes back for reuse when the component is deleted, and a new
  /// copy of the component starts with a kept buffer, so its creation step's reserve is free.
  /// A new copy starts with a buffer of at least `atLeast` elements: a kept one when there is
  /// one, else a new one of that size.
  template <class T>
  void Keep(std::vector<T>& storage, size_t atLeast = 1) {
    KeptStorage(&storage, &KeepOps<T>::recycle, &KeepOps<T>::reuse, atLeast);
  }
  using KeptReuseFn = void (*)(void*, size_t);
  /// One kept list (see Keep); most visitors ignore it.
  virtual void KeptStorage(void*, FieldStorageFn /*recycle*/, KeptReuseFn /*reuse*/,
                           size_t /*atLeast*/) {}

 private:
  template <class T>
  struct KeepOps {
    static void recycle(void* v);
    static void reuse(void* v, size_t atLeast);
  };
};

/// Hands the heap storage of `c`'s described fields and kept lists back for reuse; called just
/// before the component is deleted.
void RecycleFields(class Component& c);
/// Gives the kept lists of a newly copied `c` the buffers kept for reuse.
void ReuseKeptStorage(class Component& c);

/// Reads every described field of `target` present in the JSON object `j`. Unknown keys fail,
/// except those listed in `reserved`.
template <class T>
void LoadFields(T& target, const Json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved = {});
/// Copies every described field of `src` into `dst` (same class).
template <class T>
void CopyFields(T& dst, T& src, CloneContext& ctx);

namespace detail {
void LoadDescribed(const std::function<void(Fields&)>& describe, const Json& j, LoadContext& ctx,
                   std::initializer_list<std::string_view> reserved);
void CopyDescribed(const std::function<void(Fields&)>& describeDst,
                   const std::function<void(Fields&)>& describeSrc, CloneContext& ctx);
/// Hands the heap storage of the described fields back for reuse, as RecycleFields does.
void RecycleDescribed(const std::function<void(Fields&)>& describe);
template <class T>
concept Described = requires(T& t, Fields& f) {
  t.Describe(f);
};
}  // namespace detail

template <class T>
void LoadFields(T& target, const Json& j, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
  detail::LoadDescribed([&](Fields& f) { target.Describe(f); }, j, ctx, reserved);
}
template <class T>
void CopyFields(T& dst, T& src, CloneContext& ctx) {
  detail::CopyDescribed([&](Fields& f) { dst.Describe(f); }, [&](Fields& f) { src.Describe(f); },
                        ctx);
}

// ---- Traits of the built-in field types -------------------------------------------------------

/// Plain copy for value types.
template <class T>
struct ValueFieldTraits {
  static void Copy(T& d, const T& s, CloneContext&) { d = s; }
};

#define DECLARE_VALUE_FIELD(T)                               \
  template <>                                                \
  struct FieldTraits<T> : ValueFieldTraits<T> {              \
    static void Load(const Json& j, T& v, LoadContext& ctx); \
  }
DECLARE_VALUE_FIELD(bool);
DECLARE_VALUE_FIELD(int);
DECLARE_VALUE_FIELD(int64_t);
DECLARE_VALUE_FIELD(uint32_t);
DECLARE_VALUE_FIELD(float);
DECLARE_VALUE_FIELD(double);
DECLARE_VALUE_FIELD(std::string);
DECLARE_VALUE_FIELD(Vec2);
DECLARE_VALUE_FIELD(Vec3);
DECLARE_VALUE_FIELD(Vec4);
DECLARE_VALUE_FIELD(Quat);
DECLARE_VALUE_FIELD(Color);

/// Named values of an enum for JSON; declare with ENUM_NAMES(Type, {"A", 0}, {"B", 1}).
struct EnumName {
  const char* name;
  int value;
};
template <class E>
struct EnumNames {
  static std::span<const EnumName> Get() { return {}; }
};
#define ENUM_NAMES(E, ...)                           \
  template <>                                        \
  struct EnumNames<E> {                              \
    static std::span<const EnumName> Get() {         \
      static const EnumName names[] = {__VA_ARGS__}; \
      return names;                                  \
    }                                                \
  }

namespace detail {
int LoadEnum(const Json& j, std::span<const EnumName> names, LoadContext& ctx);
}
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : ValueFieldTraits<E> {
  static void Load(const Json& j, E& v, LoadContext& ctx) {
    v = static_cast<E>(detail::LoadEnum(j, EnumNames<E>::Get(), ctx));
  }
};

/// A set of layers, as a list of layer names (or a raw bit mask number) in JSON.
struct LayerMask {
  uint32_t value = 0;
  bool Contains(int layer) const { return (value >> layer) & 1u; }
  static LayerMask Of(int layer) { return {1u << layer}; }
  bool operator==(const LayerMask&) const = default;
};
DECLARE_VALUE_FIELD(LayerMask);

/// Layer names, index 0..31, set from assets/Config/Layers.json by the program.
class Layers {
 public:
  /// Layer index of `name`, or -1.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  /// Replaces the table (index = position in `names`).
  static void Set(const std::vector<std::string>& names);
  /// Mask of the given layer names (unknown names are ignored).
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

namespace detail {
/// Whether `j` is an integer in [min, max].
bool FitsInteger(const Json& j, int64_t min, int64_t max);
/// Whether `j` is a number a float can hold (finite, within the float range).
bool FitsFloat(const Json& j);
/// `j` as a float; check FitsFloat first.
float ToFloat(const Json& j);
bool IsNull(const Json& j);
/// Records a reference field for resolution after the tree is loaded.
void LoadReference(const Json& j, LoadContext& ctx, std::function<bool(GameObject*)> assign,
                   const char* expected);
Object* ResolveComponentTarget(GameObject* go, const std::function<Object*(GameObject*)>& pick);
}  // namespace detail

template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(const Json& j, Ref<T>& v, LoadContext& ctx) {
    if (detail::IsNull(j)) {
      v = nullptr;
      return;
    }
    Ref<T>* field = &v;
    detail::LoadReference(
        j, ctx,
        [field](GameObject* go) {
          T* target = nullptr;
          if constexpr (std::is_same_v<T, GameObject>)
            target = go;
          else if constexpr (std::is_same_v<T, Transform>)
            target = &go->transform();
          else
            target = go->template GetComponent<T>();
          *field = target;
          return target != nullptr;
        },
        "a path to an object with the referenced component");
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
    T* src = s.Get();
    d = src ? static_cast<T*>(ctx.Map(src)) : nullptr;
  }
};

namespace detail {
const DataAsset* LoadAssetField(const Json& j, LoadContext& ctx, const char* typeName,
                                bool (*isType)(const DataAsset*));
const Template* LoadTemplateField(const Json& j, LoadContext& ctx);
}  // namespace detail

/// Pointers to data assets: "@Path/Name" (the "@" is optional); null for JSON null.
template <class T>
struct FieldTraits<const T*, std::enable_if_t<std::is_base_of_v<DataAsset, T>>>
    : ValueFieldTraits<const T*> {
  static void Load(const Json& j, const T*& v, LoadContext& ctx) {
    v = static_cast<const T*>(detail::LoadAssetField(j, ctx, T::TypeName(), [](const DataAsset* a) {
      return dynamic_cast<const T*>(a) != nullptr;
    }));
  }
};
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<DataAsset, T> && !std::is_const_v<T>>>
    : ValueFieldTraits<T*> {
  static void Load(const Json& j, T*& v, LoadContext& ctx) {
    const T* c = nullptr;
    FieldTraits<const T*>::Load(j, c, ctx);
    v = const_cast<T*>(c);
  }
};

template <>
struct FieldTraits<const Template*> : ValueFieldTraits<const Template*> {
  static void Load(const Json& j, const Template*& v, LoadContext& ctx) {
    v = detail::LoadTemplateField(j, ctx);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Load(const Json& j, std::vector<T>& v, LoadContext& ctx);
  static void Copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
    // A new copy's list takes a buffer a destroyed one left, when one is large enough.
    if (d.empty()) VectorStore<T>::Fit(d, s.size());
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], ctx);
  }
  static void Recycle(std::vector<T>& v) {
    // Lists inside the elements (a struct's own lists) go back first, or they would be freed.
    if constexpr (requires(T & e) { FieldTraits<T>::Recycle(e); })
      for (T& e : v) FieldTraits<T>::Recycle(e);
    VectorStore<T>::Put(v);
  }
};

template <class T>
void Fields::KeepOps<T>::recycle(void* v) {
  VectorStore<T>::Put(*static_cast<std::vector<T>*>(v));
}
template <class T>
void Fields::KeepOps<T>::reuse(void* v, size_t atLeast) {
  auto& list = *static_cast<std::vector<T>*>(v);
  // With none kept, the buffer is made at its full size now: grown element by element it would
  // go back too small for the next copy's `atLeast`, and every copy would take the heap again.
  if (list.empty()) VectorStore<T>::Fit(list, atLeast);
}

template <class T>
struct FieldTraits<std::map<std::string, T>> {
  static void Load(const Json& j, std::map<std::string, T>& v, LoadContext& ctx);
  static void Copy(std::map<std::string, T>& d, const std::map<std::string, T>& s,
                   CloneContext& ctx) {
    d.clear();
    for (auto& [k, x] : s) FieldTraits<T>::Copy(d[k], x, ctx);
  }
};

/// Structs with a Describe(Fields&) member, read from a JSON object.
template <class T>
requires(detail::Described<T> && !std::is_base_of_v<Object, T> &&
         !std::is_base_of_v<DataAsset, T>) struct FieldTraits<T> {
  static void Load(const Json& j, T& v, LoadContext& ctx) { LoadFields(v, j, ctx); }
  static void Copy(T& d, const T& s, CloneContext& ctx) { CopyFields(d, const_cast<T&>(s), ctx); }
  static void Recycle(T& v) {
    detail::RecycleDescribed([&](Fields& f) { v.Describe(f); });
  }
};

namespace detail {
// JSON access without including the whole JSON header here.
bool IsArray(const Json& j);
bool IsObject(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t i);
void ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& fn);
}  // namespace detail

template <class T>
void FieldTraits<std::vector<T>>::Load(const Json& j, std::vector<T>& v, LoadContext& ctx) {
  if (!detail::IsArray(j)) ctx.Fail("an array", j);
  LoadContext::Fresh fresh(ctx);
  v.clear();
  v.resize(detail::Size(j));
  for (size_t i = 0; i < v.size(); ++i) {
    LoadContext::Scope s(ctx, std::to_string(i));
    FieldTraits<T>::Load(detail::At(j, i), v[i], ctx);
  }
}

template <class T>
void FieldTraits<std::map<std::string, T>>::Load(const Json& j, std::map<std::string, T>& v,
                                                 LoadContext& ctx) {
  if (!detail::IsObject(j)) ctx.Fail("an object", j);
  LoadContext::Fresh fresh(ctx);
  v.clear();
  detail::ForEachMember(j, [&](const std::string& k, const Json& x) {
    LoadContext::Scope s(ctx, k);
    FieldTraits<T>::Load(x, v[k], ctx);
  });
}
