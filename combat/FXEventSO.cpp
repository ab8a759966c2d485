/*
 * Spawns one effect from its template under a parent, places it in the parent's frame, then
 * detaches it for World space.
 */
#include "combat/FXEventSO.h"

#include "runtime/core/Random.h"
#include "runtime/core/Template.h"

REGISTER_DATA_ASSET(FXEventSO);

void FXEventSO::Describe(Fields& f) {
  f("Name", Name);
  f("obj", obj);
  f("space", space);
  f("posOffset", posOffset);
  f("rotOffset", rotOffset);
  f("changeScale", changeScale);
  f("scale", scale);
  f("posRandom", posRandom);
  f("rotRandom", rotRandom);
}

GameObject* FXEventSO::Instantiate(Transform& parent) const {
  if (!obj) return nullptr;
  // Each draw lies within the unit sphere, so a posRandom of (2, 0, 0) shifts the effect by at
  // most 2 units along the parent's x axis, either way from posOffset.
  Vec3 p = CosmeticRandom::insideUnitSphere();
  Vec3 q = CosmeticRandom::insideUnitSphere();
  GameObject* go = ::Instantiate(*obj, parent.position(), parent.rotation(), &parent);
  Transform& t = go->transform();
  t.SetLocalPosition(p * posRandom + posOffset);
  t.SetLocalEulerAngles(q * rotRandom + rotOffset);
  if (space == Space::World) t.SetParent(nullptr, true);
  if (changeScale) t.SetLocalScale(scale);
  return go;
}
