/*
 * Holds the physics settings as globals and passes scene queries on to the current runtime's
 * PhysicsWorld; with no world, a query finds nothing. The layer table, solver passes and crowd
 * layers each have a live copy and a start copy: the reset hook copies start over live,
 * KeepAsStartSettings live over start. Changing a layer pair or the crowd layers also has the
 * world refilter fixtures, while solver passes are read afresh at each step.
 */
#include "runtime/physics/Physics.h"

#include <algorithm>
#include <array>

#include "runtime/core/Runtime.h"
#include "runtime/physics/PhysicsWorld.h"

namespace {
bool g_queriesHitTriggers = true;
constexpr std::array<uint32_t, 32> EVERY_PAIR_MEETS = [] {
  std::array<uint32_t, 32> all{};
  for (uint32_t& row : all) row = 0xFFFFFFFFu;
  return all;
}();
// Bit b of g_meets[a]: layers a and b make contacts. Kept symmetric.
std::array<uint32_t, 32> g_meets = EVERY_PAIR_MEETS;
Physics::SolverIterations g_iterations;
// What every new runtime starts with: the authored settings once the program has read them.
std::array<uint32_t, 32> g_startMeets = EVERY_PAIR_MEETS;
Physics::SolverIterations g_startIterations;
LayerMask g_crowdLayers{0};
LayerMask g_startCrowdLayers{0};
void ResetPhysicsSettings() {
  g_queriesHitTriggers = true;
  g_meets = g_startMeets;
  g_iterations = g_startIterations;
  g_crowdLayers = g_startCrowdLayers;
}
bool InLayerRange(int layer) {
  return layer >= 0 && layer < 32;
}
// Ignore matches neither test and gives false, whatever the global flag says.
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

bool Physics::LayersMeet(int a, int b) {
  if (!InLayerRange(a) || !InLayerRange(b)) return true;
  return (g_meets[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The table must differ from the request before going on: the lines below flip bits rather than
  // set them, so a repeated call would undo the first.
  if (!InLayerRange(a) || !InLayerRange(b) || LayersMeet(a, b) == !ignore) return;
  g_meets[static_cast<size_t>(a)] ^= 1u << b;
  // A layer paired with itself has a single bit, so a second flip would restore it. For a = 2, b =
  // 5, bit 5 of row 2 and bit 2 of row 5 both flip, which keeps the table symmetric.
  if (a != b) g_meets[static_cast<size_t>(b)] ^= 1u << a;
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->RefilterLayers(a, b);
}

LayerMask Physics::MeetingMask(int layer) {
  return {InLayerRange(layer) ? g_meets[static_cast<size_t>(layer)] : 0xFFFFFFFFu};
}

Physics::SolverIterations Physics::solverIterations() {
  return g_iterations;
}

void Physics::SetSolverIterations(SolverIterations iterations) {
  g_iterations.velocity = std::max(iterations.velocity, 1);
  g_iterations.position = std::max(iterations.position, 1);
}

LayerMask Physics::crowdLayers() {
  return g_crowdLayers;
}

void Physics::SetCrowdLayers(LayerMask layers) {
  // Setting the same mask again skips refiltering every fixture in the world.
  if (layers.value == g_crowdLayers.value) return;
  g_crowdLayers = layers;
  if (PhysicsWorld* world = PhysicsWorld::Current()) world->RefilterAll();
}

void Physics::KeepAsStartSettings() {
  g_startMeets = g_meets;
  g_startIterations = g_iterations;
  g_startCrowdLayers = g_crowdLayers;
}

// Touches only the start copies: the live settings stay in force until the next reset.
void Physics::ClearStartSettings() {
  g_startMeets = EVERY_PAIR_MEETS;
  g_startIterations = {};
  g_startCrowdLayers = {0};
}
