// PhysicsWorld: the runtime's physics module, a Box2D world in the play plane (world x is Box2D
// x, world z is Box2D y, no gravity). Each physics step, in order:
//   1. pushes transforms into Box2D: colliders without a rigidbody (teleported), rigidbodies
//      whose transform was moved by code, and any change of shape, scale or trigger flag
//   2. steps Box2D by the fixed step
//   3. copies rigidbody poses back to their transforms
//   4. delivers the trigger enters and exits recorded during the step
// Box2D is never touched from its callbacks: contacts are recorded, then dispatched after the
// step. A collider without a Rigidbody gets a body of its own that follows its transform: a
// moving body while it moves (so Box2D reports its pairs with anything), a static one once it
// has kept still for QUIET_STEPS steps (so the solver skips it). Box2D reports no pair of two
// static bodies, and none is needed: such a pair cannot start or end while neither moves, so
// the pairs a collider holds when it turns static are kept; when it moves again, Box2D reports
// again every pair it still touches. Rigidbodies at rest may sleep; every change made to one by
// code wakes it.
//
// Trigger hooks (OnTriggerEnter/Exit) go to every enabled component of the collider's object,
// and of its rigidbody's object when that is another one; objects marked for destruction hear
// nothing, and after Runtime::Quit nobody does. Each side of a pair hears the enter once and
// the exit once.
//
// Layers: pairs of layers set apart by Physics::IgnoreLayerCollision make no Box2D contact (no
// push, no trigger hook, nothing for the solver); the world's contact filter reads the
// colliders' layers (all 32, which Box2D's 16-bit filter bits could not hold). Queries ignore
// that table and read the object's layer (0..31) when they run, so a mask is exact even for a
// layer changed since the last step. The world also lists its colliders by layer (told of every
// change), so a query whose mask holds only a few colliders — the enemies' shots and scans looking
// for the player's hull — tests those few rather than walking the broad phase, and a query clear
// of the box around all of them (kept until a fixture may have moved) tests none.
//
// A collider without a rigidbody on a layer that meets no layer any collider is on (the pickups)
// can make no contact, so its static body lives in a second Box2D world that is never simulated:
// the crowd's broad phase does not walk past it, and queries ask both worlds (the crowd's first;
// a ray keeps the nearer hit). It moves between the worlds at the next sync when its layer, the
// table or the layers in use change; its trigger pairs then end or start at the next step, as a
// refiltered pair's would.
//
// Hulls of the crowd layers (Physics::crowdLayers) make no Box2D contact with each other: the
// world's CrowdPush keeps them apart, each step before Box2D's (see CrowdPush).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/CrowdPush.h"
#include "runtime/physics/Physics.h"

class b2Body;
struct b2Vec2;
class b2Fixture;
struct b2Transform;
class Collider;
class GameObject;
class Rigidbody;

class PhysicsWorld : public RuntimeModule {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  /// Releases Box2D; colliders and bodies still registered are detached (they stay usable).
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The current runtime's physics world, or nullptr.
  static PhysicsWorld* Current();

  /// One physics step of `dt` scaled seconds (see the order above); nothing for dt <= 0.
  void PhysicsStep(float dt) override;
  /// Gives Box2D's kept blocks back to the heap (its own chunk pools stay with the world).
  void GiveBackSpareStorage() override;
  /// Step 1 alone: pushes transforms, shapes and flags into Box2D.
  void SyncTransforms();

  /// See Physics::OverlapSphere; `includeTriggers` already resolved.
  int OverlapSphere(const Vec3& center, float radius, Collider** buffer, int capacity,
                    LayerMask mask, bool includeTriggers) const;
  /// See Physics::Raycast; `includeTriggers` already resolved.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
               LayerMask mask, bool includeTriggers) const;

  /// Makes room for `colliders` enabled colliders and `triggerEvents` queued trigger events, so
  /// a crowd growing to them takes no heap for the world's lists.
  void Reserve(size_t colliders, size_t triggerEvents);
  /// Enabled colliders in the world.
  int colliderCount() const { return static_cast<int>(_colliders.size()); }
  /// Enabled rigidbodies in the world.
  int rigidbodyCount() const { return static_cast<int>(_bodies.size()); }
  /// Box2D bodies alive (one per rigidbody, one per collider that follows its transform).
  int bodyCount() const;
  /// Of those, the bodies of colliders whose layer meets no layer: kept where only queries
  /// see them.
  int parkedCount() const;
  /// Contacts Box2D keeps (pairs whose boxes overlap, touching or not): what its step works on.
  int contactCount() const;
  /// Trigger pairs touching now.
  int triggerPairCount() const { return static_cast<int>(_pairs.size()); }
  /// Makes Box2D ask its filter again for every pair of a collider on layer `a` or `b`.
  void RefilterLayers(int a, int b);
  /// Makes Box2D ask its filter again for every pair.
  void RefilterAll();
  /// Crowd hulls the last step pushed apart by the crowd pass, and their near pairs.
  int crowdMemberCount() const { return _crowdMembers; }
  int crowdPairCount() const { return _crowdPairs; }
  /// Physics steps run so far.
  uint64_t stepCount() const { return _stepCount; }

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Box2D;  // the b2World with its listener and filter
  struct ContactRecord {
    Ref<Collider> a, b;
    bool begin;
  };
  struct TriggerPair {
    Collider* a;
    Collider* b;
    uint64_t unconfirmedSince;  // step count when the fixture was rebuilt
    bool unconfirmed;
  };
  // What a follower's last fit read and gave: while its transform's world version and its own
  // fields stay the same, the next step would compute the same figures (and a fixture that did
  // not change then does not change now), so the step reuses them.
  struct FollowerFit {
    uint32_t worldVersion = 0;
    bool known = false;  // set after a fit that left the fixture as it was
    Vec3 center{0};
    Vec3 size{0};
    float x = 0, y = 0;  // the body position the transform asks for, Box2D space
    float angle = 0;     // radians
  };
  struct TriggerEvent {
    Ref<Collider> a, b;
    Ref<GameObject> bodyA, bodyB;  // rigidbody objects that hear it too
    bool enter;
  };

  // Registration, called by the components as they are enabled and disabled.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  // The colliders of each layer.
  void ListByLayer(Collider& c);
  void UnlistByLayer(Collider& c);
  static void OnLayerChanged(GameObject& go, int previous);
  int OverlapFew(const b2Vec2& center, float radius, Collider** found, uint32_t mask,
                 bool includeTriggers) const;
  bool LayersMayReach(uint32_t layers, const b2Vec2& center, float radius) const;
  bool Parkable(const Collider& c) const;
  void CountParked(const Collider& c, int change);
  int WorldsOf(uint32_t mask) const;
  struct LayerBounds;
  const LayerBounds& BoundsOf(size_t layer) const;
  // Every layer's joined box is measured again at its next query.
  void Moved() { ++_shapesVersion; }
  void AddRigidbody(Rigidbody& rb);
  void RemoveRigidbody(Rigidbody& rb);

  // Fixtures and bodies.
  void AttachFixture(Collider& c);
  void DetachFixture(Collider& c);
  void Rebuild(Collider& c);
  void ApplyMass(Rigidbody* rb, b2Body* body);
  void ApplySettings(Rigidbody& rb);
  bool UpdateShape(Collider& c, const b2Transform& xf);
  static bool KeepsPlainCircle(const Collider& c, const b2Transform& xf);
  static bool Simulated(b2Body* body);
  static bool LayersMeet(b2Fixture* a, b2Fixture* b);
  static bool InCrowd(b2Fixture* f);
  static void RefilterBody(b2Body* body);
  void PushCrowd(float dt, const Physics::SolverIterations& passes);
  static bool TurnInvariant(b2Body* body);
  Rigidbody* FindAttachedRigidbody(GameObject& go) const;
  void RehomeColliders(GameObject& go);

  // Step phases.
  void SyncRigidbody(Rigidbody& rb);
  static float SyncedYaw(Rigidbody& rb);
  static void FetchAhead(const Rigidbody& rb);
  void SyncCollider(Collider& c, FollowerFit& fit);
  void Settle(Collider& c);
  void Wake(Collider& c);
  void CopyBack(Rigidbody& rb);
  void DispatchContacts();

  // Trigger bookkeeping.
  void RecordContact(b2Fixture* a, b2Fixture* b, bool begin);
  bool Registered(const Collider& c) const;
  TriggerPair* FindPair(const Collider* a, const Collider* b);
  void BeginPair(Collider& a, Collider& b);
  void EndPair(Collider& a, Collider& b);
  void ExitPairsOf(const Collider& c);
  void SweepUnconfirmed();
  void Queue(Collider& a, Collider& b, bool enter);
  void Drain();

  Runtime& _runtime;
  std::unique_ptr<Box2D> _b2;
  // Each collider with its fit in one list, so the list grows (and allocates) as one.
  struct ColliderSlot {
    Collider* collider;
    FollowerFit fit;
  };
  std::vector<ColliderSlot> _colliders;
  std::array<std::vector<Collider*>, 32> _byLayer;
  // Each layer's colliders' broad-phase boxes joined, as they were at `version`: a query far
  // from all of them finds none without testing each shape.
  struct LayerBounds {
    uint64_t version = 0;  // of _shapesVersion; 0: never measured
    bool any = false;      // a listed collider has a fixture
    bool open = false;     // a box is not finite: every shape is tested
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
  };
  mutable std::array<LayerBounds, 32> _layerBounds{};
  // Bumped wherever a fixture may move, change shape, appear or leave a layer's list.
  uint64_t _shapesVersion = 1;
  uint32_t _occupiedLayers = 0;          // bit per layer with a collider listed
  std::array<int, 32> _parkedByLayer{};  // of each layer's listed colliders, those parked
  int _unlisted = 0;                     // colliders registered with a layer outside 0..31
  std::vector<Rigidbody*> _bodies;
  std::vector<ContactRecord> _records;  // filled during the Box2D step only
  std::vector<TriggerPair> _pairs;
  std::vector<TriggerEvent> _outbox;
  CrowdPush _crowd;
  int _crowdMembers = 0, _crowdPairs = 0;
  uint64_t _stepCount = 0;
  bool _recording = false;
  bool _dispatching = false;
};
