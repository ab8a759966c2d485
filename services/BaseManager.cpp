/*
 * Fills two shared references from the scene as managers are created, and clears them through a
 * reset hook. The first match in root order is kept, and later managers skip the search once both
 * are set.
 */
#include "services/BaseManager.h"

#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"
#include "services/VTManager.h"

namespace {
void ResetStatics() {
  BaseManager::VTMANAGER.Reset();
  BaseManager::CROSSPROMO.Reset();
}

// Depth first: an object's own components are tried before its children, and the name must match
// exactly.
Component* FindTypeNamed(const GameObject& go, std::string_view type) {
  for (Component* c : go.components())
    if (type == c->GetType().name) return c;
  for (Transform* child : go.transform().children())
    if (Component* c = FindTypeNamed(child->gameObject(), type)) return c;
  return nullptr;
}
}  // namespace
REGISTER_RESET_HOOK(BaseManager, ResetStatics);

VTManager* BaseManager::vtManager() {
  return VTMANAGER.Get();
}

void BaseManager::OnCreate() {
  if (VTMANAGER && CROSSPROMO) return;
  for (GameObject* root : gameObject().scene().roots()) {
    if (!VTMANAGER) VTMANAGER = root->GetComponentInChildren<VTManager>(true);
    if (!CROSSPROMO) CROSSPROMO = FindTypeNamed(*root, CROSSPROMO_TYPE);
    if (VTMANAGER && CROSSPROMO) return;
  }
}

void BaseManager::OnDestroy() {
  if (!isQuitting) OnDestroyNotQuitting();
}
