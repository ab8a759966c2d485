#include "runtime/physics/Physics.h"

#include "runtime/core/Runtime.h"
#include "runtime/physics/PhysicsWorld.h"

namespace {
bool g_queriesHitTriggers = true;
void ResetPhysicsSettings() {
  g_queriesHitTriggers = true;
}
bool IncludeTriggers(QueryTriggerInteraction triggers) {
  return triggers == QueryTriggerInteraction::Collide ||
         (triggers == QueryTriggerInteraction::UseGlobal && g_queriesHitTriggers);
}
}  // namespace
REGISTER_RESET_HOOK(Physics, ResetPhysicsSettings);

int Physics::OverlapSphere(const Vec3& center, float radius, Collider** buffer, int capacity,
                           LayerMask mask, QueryTriggerInteraction triggers) {
  PhysicsWorld* world = PhysicsWorld::Current();
  return world ? world->OverlapSphere(center, radius, buffer, capacity, mask,
                                      IncludeTriggers(triggers))
               : 0;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
  PhysicsWorld* world = PhysicsWorld::Current();
  return world &&
         world->Raycast(origin, direction, hit, maxDistance, mask, IncludeTriggers(triggers));
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->SyncTransforms();
}

bool Physics::queriesHitTriggers() {
  return g_queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
  g_queriesHitTriggers = hit;
}
