/*
 * Loads an item kind and refuses a pickup template whose colliders would not lead to an AItem.
 * Loading walks the template's object tree depth first, counting colliders on the way. The
 * template is stored last, after both checks.
 */
#include "loot/ItemSO.h"

#include "loot/AItem.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Sprite.h"

REGISTER_DATA_ASSET(ItemSO);

namespace {

// Counts the colliders under `go` and reports the first one whose object lacks an AItem.
const GameObject* FindLooseCollider(const GameObject& go, int& colliders) {
  if (go.GetComponent<Collider>()) {
    ++colliders;
    // The looter asks the collider's own object for its AItem, so one on a parent would not count.
    if (!go.GetComponent<AItem>()) return &go;
  }
  for (const Transform* child : go.transform().children())
    if (const GameObject* loose = FindLooseCollider(child->gameObject(), colliders)) return loose;
  return nullptr;
}

}  // namespace

void FieldTraits<PickupTemplate>::Load(const Json& j, PickupTemplate& v, LoadContext& ctx) {
  // Cleared first, so an empty reference leaves no prefab and the spawner skips the kind.
  v.value = nullptr;
  const Template* t = nullptr;
  FieldTraits<const Template*>::Load(j, t, ctx);
  if (!t) return;
  int colliders = 0;
  if (const GameObject* loose = FindLooseCollider(t->root(), colliders))
    ctx.Fail("a pickup template with an AItem on its collider's object (" + t->path() + ": \"" +
             loose->name + "\" has a collider but no AItem)");
  if (colliders == 0)
    ctx.Fail("a pickup template with a collider and an AItem on its object (" + t->path() +
             " has no collider)");
  v.value = t;
}

void ItemSO::Describe(Fields& f) {
  f.Required("Name", Name);
  f("sprite", sprite);
  f("prefab", prefab);
  f("pickupSound", pickupSound);
}

void ItemSO::Add(int) {}
