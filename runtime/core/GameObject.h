// GameObject: a named node of the scene with a layer, an active flag, a Transform and components.
// Objects are made through Scene (or by instantiating a template) and removed with Destroy().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Transform.h"

class Component;
class GameObject;
class Scene;
class Template;

/// An object's physics and query layer (0..31), read and assigned as an int. A change is told
/// to the layer watcher while the object is watched (physics lists its colliders by layer, so a
/// query sees a layer the moment it is assigned).
class ObjectLayer {
 public:
  /// Called with the object and its previous layer after a watched object's layer changed.
  using Watcher = void (*)(GameObject& go, int previous);

  operator int() const { return _value; }
  ObjectLayer& operator=(int value);
  ObjectLayer& operator=(const ObjectLayer& other) { return *this = static_cast<int>(other); }
  ObjectLayer(const ObjectLayer&) = delete;

  /// Installs the one watcher (physics does, once); returns the previous one.
  static Watcher SetWatcher(Watcher watcher);
  /// Counts a party interested in this object's layer (a registered collider), or one less.
  void Watch() { ++_watchers; }
  void Unwatch() { --_watchers; }

 private:
  friend class GameObject;
  explicit ObjectLayer(GameObject& owner) : _owner(owner) {}
  GameObject& _owner;
  int _value = 0;
  int _watchers = 0;
};

class GameObject : public Object {
 public:
  std::string name;
  /// Physics and query layer, 0..31.
  ObjectLayer layer{*this};

  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& scene() const { return *_scene; }

  /// The object's own flag.
  bool activeSelf() const { return _activeSelf; }
  /// Active, and every parent active too: only then do its components run.
  bool activeInHierarchy() const { return _activeInHierarchy; }
  /// Activates or deactivates the object; everything under it is enabled or disabled with it.
  void SetActive(bool active);

  /// First component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (Component* c : _components)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  /// All components of type T on this object, appended to `out`.
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (Component* c : _components)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  /// First T on this object or below it (depth first); inactive objects only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  /// First T on this object or above it.
  template <class T>
  T* GetComponentInParent() const;
  /// Adds a component; if the object is active its creation and enable steps run at once.
  template <class T>
  T* AddComponent();
  const std::vector<Component*>& components() const { return _components; }

  /// The template this object was instantiated from, if it is the root of an instance.
  const Template* sourceTemplate() const { return _template; }
  /// True from Destroy() until the object is removed at the end of the frame.
  bool destroyMarked() const { return _destroyMarked; }

 private:
  friend class Scene;
  friend class Template;
  explicit GameObject(Scene& scene) : _scene(&scene), _transform(*this) {}
  ~GameObject() override;
  Component* AddComponentInternal(Component* c);

  Scene* _scene;
  Transform _transform;
  std::vector<Component*> _components;  // owned
  const Template* _template = nullptr;
  int _rootIndex = -1;  // slot in the scene's root list while a root
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _destroyMarked = false;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* c : _transform.children())
    if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &_transform; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(AddComponentInternal(new T()));
}
