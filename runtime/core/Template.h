// Template: a tree of prototype objects loaded from JSON (a prefab); instances are deep copies.
//
// A node:  { "name": "Scout", "layer": "Enemy", "active": true,
//            "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] | k,
//            "components": [ { "type": "Detector", "radius": 25 } ],
//            "children": [ ...nodes... ],
//            "template": "Ships/Scout" }
// A node with "template" is an instance of another template: its name, active flag and pose
// override the copy's, its "components" entries override the fields of the copy's component of
// the same type (or add one), and its "children" are added.
//
// The root node may list component classes the file must hold somewhere in its tree; a scene
// names the managers the game cannot run without, and loading stops when one is missing:
//   { "name": "Main", "requires": ["Game", "DataManager"], "children": [ ... ] }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"

class Scene;

class Template {
 public:
  ~Template();
  /// Asset path ("Ships/Scout"), or the label given to FromJson.
  const std::string& path() const { return _path; }
  /// The prototype root (never live: no hook of it runs).
  GameObject& root() const { return *_root; }

  /// Loads a template from JSON; `file` names it in error messages. Throws AssetError.
  static std::unique_ptr<Template> FromJson(const Json& json, const std::string& file);

  /// Copies the prototype under `parent` (a root when null) in `scene`; the copy is named after
  /// the template followed by "(Clone)" and its creation steps run as one batch if it is active.
  /// With `position`/`rotation` the copy is placed (world) before its creation steps run.
  GameObject* Instantiate(Scene& scene, Transform* parent = nullptr, const Vec3* position = nullptr,
                          const Quat* rotation = nullptr) const;
  /// Instantiates every child of the root as a root object of `scene`, in one batch: the root
  /// itself stands for the scene file.
  void InstantiateAsScene(Scene& scene) const;

 private:
  Template() = default;
  std::string _path;
  GameObject* _root = nullptr;
};

/// Copies a template into the current runtime's scene.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
/// Copies a live object (with its children) next to nothing: a root of its scene, or under parent.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);
/// Instantiates and returns the copy's root component of type T (null if it has none).
template <class T>
T* Instantiate(const Template& t, Transform* parent = nullptr) {
  GameObject* go = Instantiate(t, parent);
  return go ? go->GetComponent<T>() : nullptr;
}

namespace detail {
/// Deep-copies `source` into `scene` as a detached tree with `parent`; fields of every component
/// are copied with references inside the tree re-pointed to the copy. The caller attaches it.
GameObject* CloneTree(GameObject& source, Scene& scene, Transform* parent);
/// The scene that holds every template prototype.
Scene& PrototypeScene();
}  // namespace detail
