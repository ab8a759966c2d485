#include "runtime/core/GameObject.h"

#include "runtime/core/Component.h"
#include "runtime/core/Scene.h"

GameObject::~GameObject() {
  for (Component* c : _components) delete c;
}

void GameObject::SetActive(bool active) {
  _scene->SetActive(*this, active);
}

Component* GameObject::AddComponentInternal(Component* c) {
  return _scene->AddComponent(*this, c);
}
