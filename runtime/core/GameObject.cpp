/*
 * Layer assignment stores the value and may notify a single program-wide callback, while
 * activation and component adding are handed on to the owning scene.
 */
#include "runtime/core/GameObject.h"

#include "runtime/core/Component.h"
#include "runtime/core/Scene.h"

namespace {
ObjectLayer::Watcher g_layerWatcher = nullptr;
}  // namespace

ObjectLayer& ObjectLayer::operator=(int value) {
  if (value == _value) return *this;
  const int previous = _value;
  _value = value;
  // The new value is already stored here, so the watcher reads the current layer from the object.
  if (_watchers > 0 && g_layerWatcher) g_layerWatcher(_owner, previous);
  return *this;
}

ObjectLayer::Watcher ObjectLayer::SetWatcher(Watcher watcher) {
  Watcher previous = g_layerWatcher;
  g_layerWatcher = watcher;
  return previous;
}

GameObject::~GameObject() {
  for (Component* c : _components) delete c;
}

void GameObject::SetActive(bool active) {
  _scene->SetActive(*this, active);
}

Component* GameObject::AddComponentInternal(Component* c) {
  return _scene->AddComponent(*this, c);
}
