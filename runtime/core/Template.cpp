/*
 * Turns JSON nodes into a tree of prototype objects and copies that tree into a scene on demand.
 * Loading builds everything in the one prototype scene: nodes are read recursively, then
 * references are resolved, then the root's required component classes are looked for. A node may
 * itself start from another template, whose copy it then overrides. Instancing follows a fixed
 * order: clone the tree detached, set what its creation steps may read, and only then attach it,
 * which starts those steps.
 */
#include "runtime/core/Template.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"

namespace detail {

// Never destroyed, so cached templates can drop their prototypes at exit in any order.
Scene& PrototypeScene() {
  static auto* scene = new Scene(false);
  return *scene;
}

GameObject* CloneTree(GameObject& source, Scene& scene, Transform* parent) {
  return scene.CloneTree(source, parent);
}

// A JSON null gives a null result, which callers must handle. One leading "@" is dropped, so
// "@Projectiles/Shot" and "Projectiles/Shot" name the same template. As elsewhere in this code,
// what follows a Fail relies on it not returning.
const Template* LoadTemplateField(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail("a template path such as \"@Projectiles/Shot\"", j);
  std::string path = j.get<std::string>();
  if (!path.empty() && path[0] == '@') path.erase(0, 1);
  // Checked before the load, so a template that leads back to itself is reported with its chain
  // instead of being requested again.
  if (std::string cycle = Assets::TemplateCycle(path); !cycle.empty())
    ctx.Fail("a template that does not contain itself (" + cycle + ")");
  const Template* t = nullptr;
  try {
    t = Assets::TryLoadTemplate(path);
  } catch (const AssetError&) {
    // A data asset where a template belongs: the fault is this field, not the file it names.
    if (Assets::IsDataAssetFile(path))
      ctx.Fail("a template, but " + path + " is a data asset (" +
               Assets::ReadJson(path)["type"].get<std::string>() + ")");
    // Here the named file itself is at fault, so its own error passes on unchanged.
    throw;
  }
  if (!t) ctx.Fail("an existing template (no file " + Assets::FileOf(path).string() + ")");
  return t;
}

}  // namespace detail

namespace {

// CheckKeys rejects keys that are not listed here, so a new key needs an entry here, a reader, and
// a place in the message CheckKeys builds.
const char* const NODE_KEYS[] = {"name",  "layer",      "active",   "position", "rotation",
                                 "scale", "components", "children", "template", "requires"};

class NodeLoader {
 public:
  NodeLoader(LoadContext& ctx) : _ctx(ctx), _scene(detail::PrototypeScene()) {}

  // Creates the object first, then lays the node's own fields, components and children over it, so
  // they win over what a template copy brought. The default name serves only nodes without
  // "template".
  GameObject* Load(const Json& j, Transform* parent, const std::string& defaultName) {
    if (!j.is_object()) _ctx.Fail("an object node", j);
    CheckKeys(j);
    GameObject* go = nullptr;
    if (auto it = j.find("template"); it != j.end()) {
      LoadContext::Scope s(_ctx, "template");
      const Template* t = detail::LoadTemplateField(*it, _ctx);
      if (!t) _ctx.Fail("a template path");
      go = _scene.CloneTree(t->root(), parent);
      GameObject* roots[] = {go};
      _scene.AttachTrees(roots);
    } else {
      go = _scene.CreateGameObject(defaultName, parent);
    }
    // Recorded as soon as the first object exists, so FromJson can destroy a half-built tree when
    // a later step throws. It also marks the root: nodes read afterwards find it set and may not
    // carry "requires".
    if (!_ctx.root) {
      _ctx.root = go;
    } else if (j.contains("requires")) {
      LoadContext::Scope s(_ctx, "requires");
      _ctx.Fail("\"requires\" only on the root node of a file");
    }
    ReadObject(j, *go);
    if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *go);
    if (auto it = j.find("children"); it != j.end()) {
      LoadContext::Scope s(_ctx, "children");
      if (!it->is_array()) _ctx.Fail("an array of nodes", *it);
      for (size_t i = 0; i < it->size(); ++i) {
        LoadContext::Scope si(_ctx, std::to_string(i));
        Load((*it)[i], &go->transform(), "GameObject");
      }
    }
    return go;
  }

 private:
  // An unknown key is an error, so a misspelling such as "postion" stops the load instead of
  // leaving the default in place.
  void CheckKeys(const Json& j) {
    for (auto& [key, value] : j.items()) {
      if (std::find(std::begin(NODE_KEYS), std::end(NODE_KEYS), key) != std::end(NODE_KEYS))
        continue;
      LoadContext::Scope s(_ctx, key);
      _ctx.Fail(
          "a node key (name, layer, active, position, rotation, scale, components, "
          "children, template, requires)");
    }
  }

  // Writes only what the node names; an absent key leaves the value of the new object or template
  // copy as it is. The pose is local to the parent.
  void ReadObject(const Json& j, GameObject& go) {
    if (auto it = j.find("name"); it != j.end()) {
      LoadContext::Scope s(_ctx, "name");
      FieldTraits<std::string>::Load(*it, go.name, _ctx);
    }
    if (auto it = j.find("layer"); it != j.end()) {
      LoadContext::Scope s(_ctx, "layer");
      // Anything that is neither a string nor an integer in range becomes -1 and so reaches the
      // same failure: 31 is accepted, 32 is not.
      int layer = it->is_string()                   ? Layers::NameToLayer(it->get<std::string>())
                  : detail::FitsInteger(*it, 0, 31) ? static_cast<int>(it->get<int64_t>())
                                                    : -1;
      if (layer < 0 || layer > 31) _ctx.Fail("a layer name from Config/Layers or 0..31", *it);
      go.layer = layer;
    }
    if (auto it = j.find("active"); it != j.end()) {
      LoadContext::Scope s(_ctx, "active");
      bool active = true;
      FieldTraits<bool>::Load(*it, active, _ctx);
      go.SetActive(active);
    }
    Transform& t = go.transform();
    if (auto it = j.find("position"); it != j.end()) {
      LoadContext::Scope s(_ctx, "position");
      Vec3 p;
      FieldTraits<Vec3>::Load(*it, p, _ctx);
      t.SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      LoadContext::Scope s(_ctx, "rotation");
      Quat q;
      FieldTraits<Quat>::Load(*it, q, _ctx);
      t.SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
      LoadContext::Scope s(_ctx, "scale");
      Vec3 k(1);
      // A single number scales all axes, so 2 becomes (2, 2, 2); other values are read as a
      // vector.
      if (it->is_number()) {
        float uniform = 1;
        FieldTraits<float>::Load(*it, uniform, _ctx);
        k = Vec3(uniform);
      } else
        FieldTraits<Vec3>::Load(*it, k, _ctx);
      t.SetLocalScale(k);
    }
  }

  void ReadComponents(const Json& list, GameObject& go) {
    LoadContext::Scope s(_ctx, "components");
    if (!list.is_array()) _ctx.Fail("an array of components", list);
    for (size_t i = 0; i < list.size(); ++i) {
      LoadContext::Scope si(_ctx, std::to_string(i));
      const Json& entry = list[i];
      if (!entry.is_object()) _ctx.Fail("a component object with a \"type\"", entry);
      auto type = entry.find("type");
      if (type == entry.end() || !type->is_string())
        _ctx.Fail("a \"type\" naming a component class");
      const ComponentType* ct = ComponentRegistry::Find(type->get<std::string>());
      if (!ct || !ct->create) {
        LoadContext::Scope st(_ctx, "type");
        _ctx.Fail("a registered component class", *type);
      }
      // On a template instance, an entry of an existing type overrides that component's fields.
      Component* c = nullptr;
      // The type must match exactly, and the last match wins if the object holds several.
      for (Component* existing : go.components())
        if (&existing->GetType() == ct) c = existing;
      _ctx.overriding = c != nullptr;
      if (!c) c = _scene.AddComponent(go, ct->create());
      // The owner is the object whose component is being read; the previous value is put back once
      // its fields are loaded.
      GameObject* owner = _ctx.owner;
      _ctx.owner = &go;
      LoadFields(*c, entry, _ctx, {"type"});
      _ctx.owner = owner;
      _ctx.overriding = false;
    }
  }

  LoadContext& _ctx;
  Scene& _scene;
};

// Walks the whole tree with an explicit stack, root and inactive objects included. Only the exact
// class counts, not one derived from it.
bool HoldsComponent(GameObject& root, const ComponentType* type) {
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (Component* c : t->gameObject().components())
      if (&c->GetType() == type) return true;
    for (Transform* child : t->children()) stack.push_back(child);
  }
  return false;
}

// The root's "requires": component classes the loaded tree must hold somewhere (a scene names
// the managers it cannot run without).
void CheckRequiredComponents(const Json& j, GameObject& root, LoadContext& ctx) {
  auto list = j.is_object() ? j.find("requires") : j.end();
  if (list == j.end()) return;
  LoadContext::Scope s(ctx, "requires");
  if (!list->is_array()) ctx.Fail("a list of component class names", *list);
  for (size_t i = 0; i < list->size(); ++i) {
    LoadContext::Scope si(ctx, std::to_string(i));
    const Json& name = (*list)[i];
    const ComponentType* type =
        name.is_string() ? ComponentRegistry::Find(name.get<std::string>()) : nullptr;
    if (!type) ctx.Fail("a registered component class", name);
    if (!HoldsComponent(root, type))
      ctx.Fail(std::string("a ") + type->name + " component in this file (there is none)");
  }
}

// "assets/Ships/Scout.json" → "Scout": a template's root is named after its file.
std::string StemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The suffix is cut only at the very end: in "Scout.json" it starts at 5 and 5 + 5 is the length
  // 10, giving "Scout", while "Scout.json.bak" has length 14 and stays whole.
  size_t dot = name.rfind(".json");
  return dot != std::string::npos && dot + 5 == name.size() ? name.substr(0, dot) : name;
}

}  // namespace

Template::~Template() {
  if (_root) detail::PrototypeScene().DestroyImmediate(_root);
}

std::unique_ptr<Template> Template::FromJson(const Json& json, const std::string& file) {
  std::unique_ptr<Template> t(new Template());
  t->_path = file;
  LoadContext ctx(file);
  NodeLoader loader(ctx);
  try {
    t->_root = loader.Load(json, nullptr, StemOf(file));
    // Runs once the whole tree exists, so a reference can point at a node read later than the
    // field holding it.
    ctx.ResolveReferences();
    CheckRequiredComponents(json, *t->_root, ctx);
  } catch (...) {
    // Uses the context's root because _root is still unset when Load itself throws.
    if (ctx.root) detail::PrototypeScene().DestroyImmediate(ctx.root);
    // The destructor of t runs as the exception leaves and would otherwise destroy the same tree a
    // second time.
    t->_root = nullptr;
    throw;
  }
  return t;
}

GameObject* Template::Instantiate(Scene& scene, Transform* parent, const Vec3* position,
                                  const Quat* rotation) const {
  GameObject* go = scene.CloneTree(*_root, parent, scene.ChildRoomOf(*this));
  // Built in place, so a recycled object's name keeps its storage.
  go->name.assign(_root->name).append("(Clone)");
  go->_template = this;
  scene.CountInstance(*go);
  // Place the copy before its creation steps run, as they may read their pose.
  if (position) go->transform().SetPosition(*position);
  // Both setters take world values and convert them through the parent, which CloneTree has
  // already linked. A null pointer keeps the prototype's local value.
  if (rotation) go->transform().SetRotation(*rotation);
  GameObject* roots[] = {go};
  scene.AttachTrees(roots);
  return go;
}

// The file's root is not copied, so its own pose and components do not reach the scene. Its
// children become roots and, unlike single instances, get no "(Clone)" suffix.
void Template::InstantiateAsScene(Scene& scene) const {
  // Every template the scene can make is loaded with it, referenced from its fields.
  scene.ReserveInstanceKinds(Assets::TemplateCount());
  std::vector<GameObject*> sources;
  for (Transform* child : _root->transform().children()) sources.push_back(&child->gameObject());
  // Sized up front, one slot per source, for CloneTrees to fill.
  std::vector<GameObject*> roots(sources.size());
  scene.CloneTrees(sources, nullptr, roots);
  // The scene's roots come from this file: load-time checks name it.
  for (GameObject* go : roots) {
    go->_template = this;
    scene.CountInstance(*go);
  }
  scene.AttachTrees(roots);
}

// This and the overloads below need a current runtime, as its scene is used without a null check.
GameObject* Instantiate(const Template& t, Transform* parent) {
  return t.Instantiate(Runtime::Current()->scene(), parent);
}

GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
  return t.Instantiate(Runtime::Current()->scene(), parent, &position, &rotation);
}

GameObject* Instantiate(GameObject& original, Transform* parent) {
  Scene& scene = Runtime::Current()->scene();
  GameObject* go = scene.CloneTree(original, parent);
  // The suffix is added to the live name, so copying "Scout(Clone)" gives "Scout(Clone)(Clone)".
  go->name = original.name + "(Clone)";
  GameObject* roots[] = {go};
  scene.AttachTrees(roots);
  return go;
}
