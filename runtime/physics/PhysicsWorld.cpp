#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "runtime/core/FetchAhead.h"
#include "runtime/physics/Box2DConvert.h"
#include "runtime/physics/Box2DMemory.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"

using namespace box2dconvert;

namespace {
// Colliders each layer's list has room for from the start.
constexpr size_t LAYER_ROOM = 128;

// Bodies that follow their transform (and kinematic ones) barely yield to rigidbodies.
constexpr float IMMOVABLE_MASS = 1e6f;
// Box2D needs an area to weigh a box.
constexpr float MIN_HALF_EXTENT = 0.005f;
// Differences below these are float noise from the transform round trip, not moves.
constexpr float POSITION_TOLERANCE = 1e-5f;
constexpr float ANGLE_TOLERANCE = 1e-5f;  // radians
constexpr float YAW_TOLERANCE = 1e-3f;    // degrees
// A sphere query whose mask holds at most this many colliders tests them one by one.
constexpr int FEW_COLLIDERS = 8;
// Room left around the joined boxes of a layer's colliders before a query is said to miss them
// all: far above the rounding of the exact tests, whose every hit lies inside the boxes.
constexpr float BOUNDS_MARGIN = 0.01f;
constexpr float BOUNDS_MARGIN_PER_UNIT = 1e-4f;
// Shape changes below this (world units) keep the fixture as it is.
constexpr float SHAPE_TOLERANCE = 1e-4f;
// Physics steps a collider without a rigidbody stays still before its body turns static: a
// static body costs the solver nothing, and a pickup or planet at rest stays so for long.
constexpr int QUIET_STEPS = 30;

// Compared bit for bit: -0 against 0, or a NaN, counts as a change and is fitted anew.
bool SameBits(const Vec3& a, const Vec3& b) {
  return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

bool Near(const b2Vec2& a, const b2Vec2& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Body-local Box2D shapes of a world-space collider shape, for a body at `xf`.
void BuildCircle(const ColliderShape& s, const b2Transform& xf, b2CircleShape& out) {
  out.m_p = b2MulT(xf, ToB2(s.center));
  out.m_radius = std::max(s.radius, 0.0f);
}
void BuildBox(const ColliderShape& s, const b2Transform& xf, b2PolygonShape& out) {
  float hx = std::max(s.halfExtents.x, MIN_HALF_EXTENT);
  float hy = std::max(s.halfExtents.y, MIN_HALF_EXTENT);
  out.SetAsBox(hx, hy, b2MulT(xf, ToB2(s.center)), AngleOfYaw(s.yaw) - xf.q.GetAngle());
}
bool SameShape(const b2CircleShape& a, const b2CircleShape& b) {
  return Near(a.m_p, b.m_p, SHAPE_TOLERANCE) &&
         std::fabs(a.m_radius - b.m_radius) <= SHAPE_TOLERANCE;
}
bool SameShape(const b2PolygonShape& a, const b2PolygonShape& b) {
  if (a.m_count != b.m_count) return false;
  for (int i = 0; i < a.m_count; ++i)
    if (!Near(a.m_vertices[i], b.m_vertices[i], SHAPE_TOLERANCE)) return false;
  return true;
}

// Exact test of a fixture's shape against a circle in world space; touching counts. Box2D's
// own overlap test pads polygons by their skin, so boxes are measured here on their corners.
bool OverlapsCircle(b2Fixture& f, const b2Vec2& center, float radius) {
  b2Vec2 p = b2MulT(f.GetBody()->GetTransform(), center);
  const b2Shape* shape = f.GetShape();
  if (shape->GetType() == b2Shape::e_circle) {
    auto* c = static_cast<const b2CircleShape*>(shape);
    float reach = c->m_radius + radius;
    return b2DistanceSquared(p, c->m_p) <= reach * reach;
  }
  if (shape->GetType() != b2Shape::e_polygon) return false;
  auto* poly = static_cast<const b2PolygonShape*>(shape);
  bool inside = true;
  for (int i = 0; i < poly->m_count; ++i) {
    float separation = b2Dot(poly->m_normals[i], p - poly->m_vertices[i]);
    if (separation > radius) return false;
    if (separation > 0) inside = false;
  }
  if (inside) return true;
  float best = b2_maxFloat;
  for (int i = 0; i < poly->m_count; ++i) {
    b2Vec2 a = poly->m_vertices[i], e = poly->m_vertices[(i + 1) % poly->m_count] - a;
    float t = b2Clamp(b2Dot(p - a, e) / std::max(b2Dot(e, e), b2_epsilon), 0.0f, 1.0f);
    best = std::min(best, b2DistanceSquared(p, a + t * e));
  }
  return best <= radius * radius;
}

bool PassesFilter(const Collider& c, uint32_t mask, bool includeTriggers) {
  if (!c.isActiveAndEnabled() || (c.isTrigger && !includeTriggers)) return false;
  int layer = c.gameObject().layer;
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// Calls the trigger hook on every enabled component of `go`. Components added by a hook hear
// from the next contact on.
void SendTrigger(GameObject& go, Collider& other, bool enter) {
  if (go.destroyMarked()) return;
  const std::vector<Component*>& components = go.components();
  size_t n = components.size();
  for (size_t i = 0; i < n && i < components.size(); ++i) {
    Component* c = components[i];
    if (!c->isActiveAndEnabled()) continue;
    if (enter)
      c->OnTriggerEnter(other);
    else
      c->OnTriggerExit(other);
  }
}

// The last runtime asked for and its world: every shot's query asks, and the module search
// is a walk of dynamic casts. Set by the world itself, cleared when it goes.
struct CurrentWorld {
  const Runtime* runtime = nullptr;
  PhysicsWorld* world = nullptr;
};
CurrentWorld g_current;
std::unique_ptr<RuntimeModule> MakePhysicsWorld(Runtime& runtime) {
  return std::make_unique<PhysicsWorld>(runtime);
}

}  // namespace

REGISTER_RUNTIME_MODULE(PhysicsWorld, 20, MakePhysicsWorld);

struct PhysicsWorld::Box2D final : b2ContactListener, b2ContactFilter {
  explicit Box2D(PhysicsWorld& owner) : owner(owner), world(b2Vec2(0, 0)), parked(b2Vec2(0, 0)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // Rigidbodies at rest may sleep: every change code makes to one wakes it, and bodies that
    // follow their transform never sleep (they turn static instead).
    world.SetAllowSleeping(true);
    // Collision is discrete, as bodies default to in the engines this layer stands in for. Box2D's
    // continuous pass only ever looked at pairs with a follower at rest, and nothing here moves
    // far enough in one step to pass through one, yet it walked every contact each step.
    world.SetContinuousPhysics(false);
  }
  // Called inside the step, with the world locked: record only.
  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }
  void Record(b2Contact* contact, bool begin) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    if (a->IsSensor() || b->IsSensor()) owner.RecordContact(a, b, begin);
  }
  // Layers that never meet make no contact at all (Box2D asks when a pair first overlaps and
  // after a refilter). Triggers meet everything else; solid shapes push each other only when a
  // simulated rigidbody is one of them.
  // Two crowd hulls are kept apart by the crowd pass instead.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!LayersMeet(a, b)) return false;
    if (a->IsSensor() || b->IsSensor()) return true;
    if (InCrowd(a) && InCrowd(b)) return false;
    return Simulated(a->GetBody()) || Simulated(b->GetBody());
  }

  PhysicsWorld& owner;
  b2World world;
  // The colliders set apart from every layer (see Parkable): static bodies that only queries
  // see. Its step finds no pair (two static bodies never make a contact); it only clears the
  // broad phase's list of moved boxes.
  b2World parked;
};

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : _runtime(runtime), _b2(std::make_unique<Box2D>(*this)) {
  g_current = {&runtime, this};
  ObjectLayer::SetWatcher(&PhysicsWorld::OnLayerChanged);
  _records.reserve(256);
  _pairs.reserve(256);
  _outbox.reserve(64);
  // Every layer's list starts with room for a small crowd, so the first colliders of a layer
  // (a planet blast, the first pickups) take no heap mid-game.
  for (std::vector<Collider*>& list : _byLayer) list.reserve(LAYER_ROOM);
}

PhysicsWorld::~PhysicsWorld() {
  if (g_current.world == this) g_current = {};
  for (const ColliderSlot& slot : _colliders) {
    Collider* c = slot.collider;
    c->gameObject().layer.Unwatch();
    c->_listedLayer = c->_layerSlot = -1;
    c->_parked = false;
    c->_world = nullptr;
    c->_body = nullptr;
    c->_fixture = nullptr;
    c->_rigidbody = nullptr;
    c->_index = -1;
  }
  for (Rigidbody* rb : _bodies) {
    rb->_world = nullptr;
    rb->_body = nullptr;
    rb->_index = -1;
  }
}

PhysicsWorld* PhysicsWorld::Current() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  if (rt == g_current.runtime) return g_current.world;
  return rt->Get<PhysicsWorld>();
}

int PhysicsWorld::bodyCount() const {
  return _b2->world.GetBodyCount() + _b2->parked.GetBodyCount();
}

int PhysicsWorld::parkedCount() const {
  return _b2->parked.GetBodyCount();
}

int PhysicsWorld::contactCount() const {
  return _b2->world.GetContactCount();
}

bool PhysicsWorld::LayersMeet(b2Fixture* a, b2Fixture* b) {
  return Physics::LayersMeet(ColliderOf(a)->_listedLayer, ColliderOf(b)->_listedLayer);
}

void PhysicsWorld::RefilterLayers(int a, int b) {
  for (int layer : {a, b})
    for (Collider* c : _byLayer[static_cast<size_t>(layer)])
      if (c->_fixture) c->_fixture->Refilter();
}

void PhysicsWorld::RefilterAll() {
  for (const ColliderSlot& slot : _colliders)
    if (slot.collider->_fixture) slot.collider->_fixture->Refilter();
}

// A crowd hull: a simulated rigidbody whose only fixture is a solid circle on a crowd layer.
// Whatever changes one of these refilters the body's fixtures (a layer, the kinematic flag, a
// fixture made or removed, the crowd layers), so Box2D's pairs follow.
bool PhysicsWorld::InCrowd(b2Fixture* f) {
  const uint32_t crowd = Physics::crowdLayers().value;
  if (crowd == 0 || f->IsSensor() || f->GetType() != b2Shape::e_circle || f->GetNext())
    return false;
  b2Body* body = f->GetBody();
  if (body->GetFixtureList() != f || !Simulated(body)) return false;
  const int layer = ColliderOf(f)->_listedLayer;
  return layer >= 0 && ((crowd >> layer) & 1u);
}

void PhysicsWorld::RefilterBody(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// The crowd's hulls pushed apart for this step (see CrowdPush), from the synced poses.
void PhysicsWorld::PushCrowd(float dt, const Physics::SolverIterations& passes) {
  _crowd.Clear();
  if (Physics::crowdLayers().value != 0)
    for (Rigidbody* rb : _bodies) {
      b2Fixture* f = rb->_body->GetFixtureList();
      if (f && InCrowd(f)) _crowd.Add(rb->_body, *static_cast<b2CircleShape*>(f->GetShape()));
    }
  _crowd.Solve(dt, passes.velocity, passes.position);
  _crowdMembers = _crowd.memberCount();
  _crowdPairs = _crowd.pairCount();
}

bool PhysicsWorld::Simulated(b2Body* body) {
  Rigidbody* rb = RigidbodyOf(body);
  return rb && !rb->_appliedKinematic;
}

// A walk over bodies fetches each one's Box2D body and transform ahead.
void PhysicsWorld::FetchAhead(const Rigidbody& rb) {
  __builtin_prefetch(rb._body);
  __builtin_prefetch(&rb.transform());
}

// ---- Step -------------------------------------------------------------------------------------

void PhysicsWorld::GiveBackSpareStorage() {
  box2d_memory::Release();
}

void PhysicsWorld::PhysicsStep(float dt) {
  if (!(dt > 0)) return;
  // 1. Transforms, shapes and flags into Box2D.
  SyncTransforms();
  // 2. The step itself; the listener only records.
  const Physics::SolverIterations passes = Physics::solverIterations();
  PushCrowd(dt, passes);
  _recording = true;
  _b2->world.Step(dt, passes.velocity, passes.position);
  _recording = false;
  _crowd.Finish();
  // No time passes for the parked colliders: their boxes moved since the last step are taken
  // off the broad phase's list, which would grow otherwise.
  _b2->parked.Step(0, 1, 1);
  Moved();
  ++_stepCount;
  // 3. Rigidbody poses back to their transforms.
  WalkFetchingAhead(
      _bodies, [](const Rigidbody& rb) { FetchAhead(rb); },
      [this](Rigidbody& rb) { CopyBack(rb); });
  // 4. Trigger enters and exits.
  DispatchContacts();
}

void PhysicsWorld::SyncTransforms() {
  Moved();
  // Bodies first: colliders on them are fitted relative to the synced body pose.
  WalkFetchingAhead(
      _bodies, [](const Rigidbody& rb) { FetchAhead(rb); },
      [this](Rigidbody& rb) { SyncRigidbody(rb); });
  // Each collider's slot also keeps its last fit.
  WalkFetchingAhead(
      _colliders, [](const ColliderSlot& slot) { return slot.collider; },
      [](const Collider& c) {
        __builtin_prefetch(c._body);
        __builtin_prefetch(c._fixture);
        __builtin_prefetch(&c.transform());
      },
      [this](ColliderSlot& slot) { SyncCollider(*slot.collider, slot.fit); });
  Moved();
}

void PhysicsWorld::SyncRigidbody(Rigidbody& rb) {
  ApplySettings(rb);
  Transform& t = rb.transform();
  b2Body* body = rb._body;
  Vec3 p = t.position();
  bool moved = std::fabs(p.x - rb._syncedPosition.x) > POSITION_TOLERANCE ||
               std::fabs(p.z - rb._syncedPosition.z) > POSITION_TOLERANCE;
  if (rb._hasMoveTarget) {
    p.x = rb._moveTarget.x;
    p.z = rb._moveTarget.z;
    moved = true;
    rb._hasMoveTarget = false;
  }
  rb._syncedPosition = p;
  // A turn of a body that cannot turn and whose shapes are circles on its centre changes no
  // shape: the body keeps its angle, and its broad-phase boxes are not rebuilt each frame. Such
  // a body (every enemy hull) turns each frame and is seldom moved by code, so the yaw of its
  // rotation is worked out only when a later step compares a turn against it. Its angle is
  // held at 0, where the sines and cosines Box2D takes of it for every contact and pass are
  // quickest.
  const bool invariant = rb.freezeRotation && TurnInvariant(body);
  if (!moved && invariant) {
    rb._syncedRotation = t.rotation();
    rb._yawPending = true;
    if (body->GetAngle() != 0) body->SetTransform(body->GetPosition(), 0);
    rb._syncedAngle = 0;
    return;
  }
  const float yaw = YawOf(t);
  const bool turned = std::fabs(mathf::DeltaAngle(SyncedYaw(rb), yaw)) > YAW_TOLERANCE;
  if (moved || turned) {
    body->SetTransform(moved ? ToB2(p) : body->GetPosition(),
                       turned && !invariant ? AngleOfYaw(yaw) : body->GetAngle());
    body->SetAwake(true);  // a teleport alone leaves a sleeping body's contacts as they were
  }
  rb._syncedYaw = yaw;
  rb._syncedAngle = body->GetAngle();
}

// The yaw of the rotation the last sync read: the same function of the same rotation as the
// transform's own heading, so it has the bits it would have had then.
float PhysicsWorld::SyncedYaw(Rigidbody& rb) {
  if (rb._yawPending) {
    rb._syncedYaw = mathf::Yaw(rb._syncedRotation * mathf::FORWARD);
    rb._yawPending = false;
  }
  return rb._syncedYaw;
}

bool PhysicsWorld::TurnInvariant(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const b2Shape* shape = f->GetShape();
    if (shape->GetType() != b2Shape::e_circle) return false;
    const b2Vec2& centre = static_cast<const b2CircleShape*>(shape)->m_p;
    if (std::fabs(centre.x) > SHAPE_TOLERANCE || std::fabs(centre.y) > SHAPE_TOLERANCE)
      return false;
  }
  return true;
}

void PhysicsWorld::SyncCollider(Collider& c, FollowerFit& fit) {
  if (c.isTrigger != c._sensor) {
    Rebuild(c);
    return;
  }
  b2Body* body = c._body;
  if (c._rigidbody) {
    if (KeepsPlainCircle(c, body->GetTransform())) return;
    // Re-placing the body refreshes its broad-phase boxes after a refit.
    if (UpdateShape(c, body->GetTransform())) {
      body->SetTransform(body->GetPosition(), body->GetAngle());
      body->SetAwake(true);
    }
    return;
  }
  // A layer or a layer table changed since it was placed: into the other world before the step.
  if (Parkable(c) != c._parked) {
    Rebuild(c);
    return;
  }
  // A follower is teleported to its transform and never keeps what contacts gave it. One lying
  // still (a pickup, a planet) asks the same pose and shape as last step: those are reused.
  const Transform& t = c.transform();
  const uint32_t version = t.worldVersion();
  const Vec3 size = c.ShapeSize();
  const bool same = fit.known && fit.worldVersion == version && SameBits(fit.center, c.center) &&
                    SameBits(fit.size, size);
  b2Vec2 p = same ? b2Vec2(fit.x, fit.y) : ToB2(t.position());
  float angle = same ? fit.angle : AngleOfYaw(YawOf(t));
  bool moved = !Near(body->GetPosition(), p, POSITION_TOLERANCE) ||
               std::fabs(body->GetAngle() - angle) > ANGLE_TOLERANCE ||
               body->GetLinearVelocity().LengthSquared() > 0 || body->GetAngularVelocity() != 0;
  bool refit = !same && UpdateShape(c, b2Transform(p, b2Rot(angle)));
  if (!same) fit = {version, !refit, c.center, size, p.x, p.y, angle};
  if (moved || refit) {
    if (body->GetType() == b2_staticBody && !c._parked) Wake(c);
    body->SetTransform(p, angle);
    body->SetLinearVelocity(b2Vec2_zero);
    body->SetAngularVelocity(0);
    c._quietSteps = 0;
  } else if (body->GetType() != b2_staticBody && ++c._quietSteps >= QUIET_STEPS) {
    Settle(c);
  }
}

// True when the circle the collider asks for is the fixture's, read without the world
// matrices (SphereCollider::PlainWorldCircle): UpdateShape would then change nothing. Every
// enemy hull is such a sphere on its moving body, asked each step; a zero's sign, which is all
// the plain centre may differ by, changes no comparison. Anything else goes through UpdateShape.
bool PhysicsWorld::KeepsPlainCircle(const Collider& c, const b2Transform& xf) {
  const b2Shape* shape = c._fixture->GetShape();
  if (shape->GetType() != b2Shape::e_circle || typeid(c) != typeid(SphereCollider)) return false;
  Vec3 centre;
  float radius;
  if (!static_cast<const SphereCollider&>(c).PlainWorldCircle(centre, radius)) return false;
  b2CircleShape want;
  want.m_p = b2MulT(xf, ToB2(centre));
  want.m_radius = std::max(radius, 0.0f);
  return SameShape(*static_cast<const b2CircleShape*>(shape), want);
}

// A follower at rest becomes a static body. Box2D reports no contact between two static
// bodies, so the pairs this one holds with other static ones stay as they are (neither moves);
// pairs with moving bodies wait for Box2D to report them touching again in the next step.
void PhysicsWorld::Settle(Collider& c) {
  b2Body* body = c._body;
  body->SetType(b2_staticBody);  // drops its contacts without a callback
  body->SetTransform(body->GetPosition(), body->GetAngle());  // contacts are found this step
  for (TriggerPair& pair : _pairs) {
    if (pair.a != &c && pair.b != &c) continue;
    Collider* other = pair.a == &c ? pair.b : pair.a;
    // A parked partner is static too, but its pair waits to be swept: it meets nothing now.
    if (other->_body->GetType() == b2_staticBody && !other->_parked) {
      pair.unconfirmed = false;
    } else {
      pair.unconfirmed = true;
      pair.unconfirmedSince = _stepCount;
      other->_body->SetAwake(true);  // a sleeping body's contacts are not updated
    }
  }
}

// A static follower that moves (or changes shape) becomes a moving body again; Box2D
// re-reports every pair it still touches in the next step.
void PhysicsWorld::Wake(Collider& c) {
  b2Body* body = c._body;
  body->SetType(b2_dynamicBody);  // drops its contacts without a callback
  ApplyMass(nullptr, body);
  for (TriggerPair& pair : _pairs)
    if (pair.a == &c || pair.b == &c) {
      pair.unconfirmed = true;
      pair.unconfirmedSince = _stepCount;
    }
}

void PhysicsWorld::CopyBack(Rigidbody& rb) {
  Transform& t = rb.transform();
  b2Body* body = rb._body;
  Vec3 p = t.position();
  b2Vec2 bp = body->GetPosition();
  p.x = bp.x;
  p.z = bp.y;
  t.SetPosition(p);
  float angle = body->GetAngle();
  if (!rb.freezeRotation && std::fabs(angle - rb._syncedAngle) > 1e-7f) {
    // Turn about world up by what physics turned, keeping any tilt the object has.
    float turn = YawOfAngle(angle - rb._syncedAngle);
    t.SetRotation(mathf::AngleAxis(turn, mathf::UP) * t.rotation());
    rb._syncedYaw = YawOf(t);
    rb._yawPending = false;
  }
  // Unturned, the transform keeps the rotation SyncRigidbody read its yaw from this step.
  rb._syncedPosition = t.position();
  rb._syncedAngle = angle;
}

// ---- Registration -----------------------------------------------------------------------------

void PhysicsWorld::Reserve(size_t colliders, size_t triggerEvents) {
  _colliders.reserve(colliders);
  _crowd.Reserve(colliders);
  _outbox.reserve(triggerEvents);
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c._world) return;
  c._world = this;
  c._index = static_cast<int>(_colliders.size());
  _colliders.push_back({&c, {}});
  c.gameObject().layer.Watch();
  ListByLayer(c);
  AttachFixture(c);
}

void PhysicsWorld::ListByLayer(Collider& c) {
  Moved();
  const int layer = c.gameObject().layer;
  if (layer < 0 || layer >= 32) {  // in no mask: never listed, yet it meets every layer
    ++_unlisted;
    return;
  }
  std::vector<Collider*>& list = _byLayer[static_cast<size_t>(layer)];
  c._listedLayer = layer;
  c._layerSlot = static_cast<int>(list.size());
  list.push_back(&c);
  _occupiedLayers |= 1u << layer;
}

void PhysicsWorld::UnlistByLayer(Collider& c) {
  if (c._listedLayer < 0) {
    --_unlisted;
    return;
  }
  Moved();
  std::vector<Collider*>& list = _byLayer[static_cast<size_t>(c._listedLayer)];
  Collider* last = list.back();
  list[static_cast<size_t>(c._layerSlot)] = last;
  last->_layerSlot = c._layerSlot;
  list.pop_back();
  if (list.empty()) _occupiedLayers &= ~(1u << c._listedLayer);
  c._listedLayer = c._layerSlot = -1;
}

void PhysicsWorld::OnLayerChanged(GameObject& go, int) {
  for (Component* comp : go.components())
    if (auto* c = dynamic_cast<Collider*>(comp); c && c->_world) {
      // A parked collider is counted under its listed layer until the next sync moves it.
      if (c->_parked) c->_world->CountParked(*c, -1);
      c->_world->UnlistByLayer(*c);
      c->_world->ListByLayer(*c);
      if (c->_parked) c->_world->CountParked(*c, 1);
      // Box2D asks the filter again for its pairs: contacts the new layer does not make end.
      if (c->_fixture) c->_fixture->Refilter();
    }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c._world != this) return;
  // Exits are queued while the collider still knows its rigidbody, then delivered.
  ExitPairsOf(c);
  DetachFixture(c);
  UnlistByLayer(c);
  c.gameObject().layer.Unwatch();
  _colliders[c._index] = _colliders.back();
  _colliders[c._index].collider->_index = c._index;
  _colliders.pop_back();
  c._world = nullptr;
  c._index = -1;
  Drain();
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
  if (rb._world) return;
  Transform& t = rb.transform();
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = ToB2(t.position());
  def.angle = AngleOfYaw(YawOf(t));
  def.linearVelocity = ToB2(rb._velocity);
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb._body = _b2->world.CreateBody(&def);
  rb._world = this;
  rb._index = static_cast<int>(_bodies.size());
  _bodies.push_back(&rb);
  rb._appliedMass = -1;
  rb._appliedDrag = -1;
  rb._appliedFreeze = false;
  rb._appliedKinematic = false;
  rb._hasMoveTarget = false;
  ApplySettings(rb);
  rb._syncedPosition = t.position();
  rb._syncedYaw = YawOf(t);
  rb._yawPending = false;
  rb._syncedAngle = def.angle;
  RehomeColliders(rb.gameObject());
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
  if (rb._world != this) return;
  b2Body* body = rb._body;
  rb._velocity = ToWorld(body->GetLinearVelocity());
  rb._body = nullptr;  // no longer found as an attachment
  for (const ColliderSlot& slot : _colliders)
    if (slot.collider->_rigidbody == &rb) Rebuild(*slot.collider);
  _b2->world.DestroyBody(body);
  Rigidbody* last = _bodies.back();
  _bodies[rb._index] = last;
  last->_index = rb._index;
  _bodies.pop_back();
  rb._world = nullptr;
  rb._index = -1;
}

// Moves every collider at or below `go` whose rigidbody changed onto its new body.
void PhysicsWorld::RehomeColliders(GameObject& go) {
  for (Component* comp : go.components())
    if (auto* c = dynamic_cast<Collider*>(comp);
        c && c->_world == this && FindAttachedRigidbody(go) != c->_rigidbody)
      Rebuild(*c);
  for (Transform* child : go.transform().children()) RehomeColliders(child->gameObject());
}

Rigidbody* PhysicsWorld::FindAttachedRigidbody(GameObject& go) const {
  for (Transform* t = &go.transform(); t; t = t->parent())
    for (Component* comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp); rb && rb->_world == this && rb->_body)
        return rb;
  return nullptr;
}

// A collider without a rigidbody whose layer meets none of the layers colliders are on makes no
// contact with anything (while every registered collider has a layer in the table: one outside
// it meets all), so it waits in the parked world, where only queries see it, and the crowd's
// broad phase is spared it. Asked again at every sync: a collider arriving on a layer it meets
// brings it back before the step.
bool PhysicsWorld::Parkable(const Collider& c) const {
  if (c._rigidbody || _unlisted > 0) return false;
  const int layer = c.gameObject().layer;
  return layer >= 0 && layer < 32 && (Physics::MeetingMask(layer).value & _occupiedLayers) == 0;
}

void PhysicsWorld::CountParked(const Collider& c, int change) {
  if (c._listedLayer < 0) return;
  const auto layer = static_cast<size_t>(c._listedLayer);
  _parkedByLayer[layer] += change;
}

// The worlds a query of these layers must ask: bit 0 the crowd's, bit 1 the parked one.
int PhysicsWorld::WorldsOf(uint32_t mask) const {
  int worlds = 0;
  for (uint32_t l = mask & _occupiedLayers; l; l &= l - 1) {
    const auto layer = static_cast<size_t>(std::countr_zero(l));
    if (_byLayer[layer].size() > static_cast<size_t>(_parkedByLayer[layer])) worlds |= 1;
    if (_parkedByLayer[layer] > 0) worlds |= 2;
  }
  return worlds;
}

// ---- Fixtures and bodies ----------------------------------------------------------------------

void PhysicsWorld::AttachFixture(Collider& c) {
  Moved();
  _colliders[static_cast<size_t>(c._index)].fit.known = false;  // a new fixture is fitted anew
  c._rigidbody = FindAttachedRigidbody(c.gameObject());
  c._parked = Parkable(c);
  if (c._rigidbody) {
    c._body = c._rigidbody->_body;
  } else {
    Transform& t = c.transform();
    b2BodyDef def;
    // Moving at first, so that Box2D finds its pairs with anything in the next step; it turns
    // static once it has kept still (Settle). A parked one makes no pair: static from the start.
    def.type = c._parked ? b2_staticBody : b2_dynamicBody;
    def.position = ToB2(t.position());
    def.angle = AngleOfYaw(YawOf(t));
    def.fixedRotation = true;
    def.allowSleep = false;
    c._body = (c._parked ? _b2->parked : _b2->world).CreateBody(&def);
    c._quietSteps = 0;
    if (c._parked) CountParked(c, 1);
  }
  ColliderShape s = c.WorldShape();
  const b2Transform& xf = c._body->GetTransform();
  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef fd;
  if (s.kind == ColliderShape::Kind::Circle) {
    BuildCircle(s, xf, circle);
    fd.shape = &circle;
  } else {
    BuildBox(s, xf, box);
    fd.shape = &box;
  }
  fd.isSensor = c.isTrigger;
  fd.density = c.isTrigger ? 0.0f : 1.0f;
  fd.friction = 0;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  c._fixture = c._body->CreateFixture(&fd);
  c._sensor = c.isTrigger;
  ApplyMass(c._rigidbody, c._body);
  if (c._rigidbody) RefilterBody(c._body);  // the body's other fixtures may leave the crowd
}

void PhysicsWorld::DetachFixture(Collider& c) {
  if (!c._body) return;
  Moved();
  // Outside the step nothing is recorded, so the contacts Box2D ends here stay quiet.
  if (c._fixture) c._body->DestroyFixture(c._fixture);
  if (c._rigidbody) {
    ApplyMass(c._rigidbody, c._body);
    RefilterBody(c._body);  // a fixture left alone may join the crowd
  } else {
    c._body->GetWorld()->DestroyBody(c._body);
  }
  if (c._parked) CountParked(c, -1);
  c._parked = false;
  c._fixture = nullptr;
  c._body = nullptr;
  c._rigidbody = nullptr;
}

// New fixture for the same collider (another body, or the trigger flag changed). Its trigger
// pairs stay, unless the new fixture does not touch them again in the next step.
void PhysicsWorld::Rebuild(Collider& c) {
  for (TriggerPair& p : _pairs)
    if (p.a == &c || p.b == &c) {
      p.unconfirmed = true;
      p.unconfirmedSince = _stepCount;
    }
  DetachFixture(c);
  AttachFixture(c);
}

// Refits the fixture to the collider's current world shape for a body at `xf`; true if it
// changed.
bool PhysicsWorld::UpdateShape(Collider& c, const b2Transform& xf) {
  ColliderShape s = c.WorldShape();
  b2Shape* shape = c._fixture->GetShape();
  if (shape->GetType() == b2Shape::e_circle) {
    b2CircleShape want;
    BuildCircle(s, xf, want);
    auto* have = static_cast<b2CircleShape*>(shape);
    if (SameShape(*have, want)) return false;
    have->m_p = want.m_p;
    have->m_radius = want.m_radius;
  } else {
    b2PolygonShape want;
    BuildBox(s, xf, want);
    auto* have = static_cast<b2PolygonShape*>(shape);
    if (SameShape(*have, want)) return false;
    *have = want;
  }
  ApplyMass(c._rigidbody, c._body);
  return true;
}

// A rigidbody weighs its `mass` whatever its shapes; followers and kinematic bodies are heavy
// enough that contacts leave them where their transform says.
void PhysicsWorld::ApplyMass(Rigidbody* rb, b2Body* body) {
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  float mass =
      rb && !rb->_appliedKinematic ? std::max(rb->mass, Rigidbody::MIN_MASS) : IMMOVABLE_MASS;
  bool weighed = md.mass > 0 && std::isfinite(md.I) && md.I > 0;
  md.I = weighed ? md.I * (mass / md.mass) : mass * 0.5f;
  md.mass = mass;
  md.center.SetZero();
  body->SetMassData(&md);
}

void PhysicsWorld::ApplySettings(Rigidbody& rb) {
  b2Body* body = rb._body;
  bool reweigh = rb.mass != rb._appliedMass;
  if (rb.drag != rb._appliedDrag) {
    body->SetLinearDamping(std::max(rb.drag, 0.0f));
    rb._appliedDrag = rb.drag;
  }
  if (rb.freezeRotation != rb._appliedFreeze) {
    body->SetFixedRotation(rb.freezeRotation);  // resets the mass
    rb._appliedFreeze = rb.freezeRotation;
    reweigh = true;
  }
  if (rb.isKinematic != rb._appliedKinematic) {
    rb._appliedKinematic = rb.isKinematic;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    body->SetAwake(true);
    reweigh = true;
  }
  if (reweigh) {
    rb._appliedMass = rb.mass;
    ApplyMass(&rb, body);
  }
}

// ---- Triggers ---------------------------------------------------------------------------------

void PhysicsWorld::RecordContact(b2Fixture* a, b2Fixture* b, bool begin) {
  if (!_recording) return;
  _records.push_back({Ref<Collider>(ColliderOf(a)), Ref<Collider>(ColliderOf(b)), begin});
}

bool PhysicsWorld::Registered(const Collider& c) const {
  return c._world == this && c._fixture;
}

PhysicsWorld::TriggerPair* PhysicsWorld::FindPair(const Collider* a, const Collider* b) {
  for (TriggerPair& p : _pairs)
    if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) return &p;
  return nullptr;
}

void PhysicsWorld::DispatchContacts() {
  // One record at a time: a hook that disables a collider stops its later records.
  for (size_t i = 0; i < _records.size(); ++i) {
    Collider* a = _records[i].a.Get();
    Collider* b = _records[i].b.Get();
    if (a && b) {
      if (_records[i].begin)
        BeginPair(*a, *b);
      else
        EndPair(*a, *b);
    }
    Drain();
  }
  _records.clear();
  SweepUnconfirmed();
  Drain();
}

void PhysicsWorld::BeginPair(Collider& a, Collider& b) {
  if (!Registered(a) || !Registered(b)) return;
  if (TriggerPair* p = FindPair(&a, &b)) {
    p->unconfirmed = false;  // a rebuilt fixture touching again
    return;
  }
  _pairs.push_back({&a, &b, 0, false});
  Queue(a, b, true);
}

void PhysicsWorld::EndPair(Collider& a, Collider& b) {
  TriggerPair* p = FindPair(&a, &b);
  if (!p) return;
  *p = _pairs.back();
  _pairs.pop_back();
  Queue(a, b, false);
}

void PhysicsWorld::ExitPairsOf(const Collider& c) {
  for (size_t i = 0; i < _pairs.size();) {
    TriggerPair p = _pairs[i];
    if (p.a != &c && p.b != &c) {
      ++i;
      continue;
    }
    _pairs[i] = _pairs.back();
    _pairs.pop_back();
    Queue(*p.a, *p.b, false);
  }
}

void PhysicsWorld::SweepUnconfirmed() {
  for (size_t i = 0; i < _pairs.size();) {
    TriggerPair p = _pairs[i];
    if (!p.unconfirmed || p.unconfirmedSince >= _stepCount) {
      ++i;
      continue;
    }
    _pairs[i] = _pairs.back();
    _pairs.pop_back();
    Queue(*p.a, *p.b, false);
  }
}

void PhysicsWorld::Queue(Collider& a, Collider& b, bool enter) {
  // The rigidbody's object hears it too when the collider sits on a child of it.
  auto bodyObject = [](Collider& c) -> GameObject* {
    Rigidbody* rb = c._rigidbody;
    return rb && &rb->gameObject() != &c.gameObject() ? &rb->gameObject() : nullptr;
  };
  _outbox.push_back({Ref<Collider>(&a), Ref<Collider>(&b), Ref<GameObject>(bodyObject(a)),
                     Ref<GameObject>(bodyObject(b)), enter});
}

// Delivers queued events in order. Hooks may queue more (a hook disabling a collider): those
// wait their turn, so each side hears an enter before the matching exit.
void PhysicsWorld::Drain() {
  if (_dispatching) return;
  if (_runtime.quitting()) {
    _outbox.clear();  // the scene is being torn down after Quit: nobody is listening
    return;
  }
  _dispatching = true;
  for (size_t i = 0; i < _outbox.size(); ++i) {
    TriggerEvent e = _outbox[i];  // hooks may grow the queue and move its storage
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) continue;
    SendTrigger(a->gameObject(), *b, e.enter);
    if (GameObject* go = e.bodyA.Get()) SendTrigger(*go, *b, e.enter);
    if (!e.a || !e.b) continue;
    SendTrigger(b->gameObject(), *a, e.enter);
    if (GameObject* go = e.bodyB.Get()) SendTrigger(*go, *a, e.enter);
  }
  _outbox.clear();
  _dispatching = false;
}

// ---- Queries ----------------------------------------------------------------------------------

// Tests one by one the colliders of the mask's layers when there are few; returns how many
// overlap (up to FEW_COLLIDERS, in `found`), or -1 when there are too many to test so.
int PhysicsWorld::OverlapFew(const b2Vec2& center, float radius, Collider** found, uint32_t mask,
                             bool includeTriggers) const {
  uint32_t layers = mask & _occupiedLayers;
  size_t total = 0;
  for (uint32_t l = layers; l; l &= l - 1) {
    total += _byLayer[static_cast<size_t>(std::countr_zero(l))].size();
    if (total > FEW_COLLIDERS) return -1;
  }
  if (!LayersMayReach(layers, center, radius)) return 0;
  int n = 0;
  for (uint32_t l = layers; l; l &= l - 1)
    for (Collider* c : _byLayer[static_cast<size_t>(std::countr_zero(l))])
      if (c->_fixture && PassesFilter(*c, mask, includeTriggers) &&
          OverlapsCircle(*c->_fixture, center, radius))
        found[n++] = c;
  return n;
}

// False when the circle keeps clear of every fixture of these layers: Box2D's box of a fixture
// holds its shape at the body's pose, which only the step, the sync and (de)registration change.
// A pose or query that is not finite is left to the exact tests.
bool PhysicsWorld::LayersMayReach(uint32_t layers, const b2Vec2& center, float radius) const {
  const float reach = radius + BOUNDS_MARGIN +
                      BOUNDS_MARGIN_PER_UNIT * (std::fabs(center.x) + std::fabs(center.y) + radius);
  if (!(reach < b2_maxFloat)) return true;
  for (uint32_t l = layers; l; l &= l - 1) {
    const LayerBounds& b = BoundsOf(static_cast<size_t>(std::countr_zero(l)));
    if (b.open) return true;
    if (b.any && center.x + reach >= b.minX && center.x - reach <= b.maxX &&
        center.y + reach >= b.minY && center.y - reach <= b.maxY)
      return true;
  }
  return false;
}

const PhysicsWorld::LayerBounds& PhysicsWorld::BoundsOf(size_t layer) const {
  LayerBounds& b = _layerBounds[layer];
  if (b.version == _shapesVersion) return b;
  b = {_shapesVersion, false, false, b2_maxFloat, b2_maxFloat, -b2_maxFloat, -b2_maxFloat};
  for (const Collider* c : _byLayer[layer]) {
    if (!c->_fixture) continue;
    const b2AABB& box = c->_fixture->GetAABB(0);
    // NaN fails both comparisons; an infinite box is never passed by a finite query's test.
    if (!(box.lowerBound.x <= box.upperBound.x && box.lowerBound.y <= box.upperBound.y) ||
        !(box.upperBound.x - box.lowerBound.x < b2_maxFloat) ||
        !(box.upperBound.y - box.lowerBound.y < b2_maxFloat))
      b.open = true;
    b.any = true;
    b.minX = std::min(b.minX, box.lowerBound.x);
    b.minY = std::min(b.minY, box.lowerBound.y);
    b.maxX = std::max(b.maxX, box.upperBound.x);
    b.maxY = std::max(b.maxY, box.upperBound.y);
  }
  return b;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, Collider** buffer, int capacity,
                                LayerMask mask, bool includeTriggers) const {
  if (!buffer || capacity <= 0 || !(radius >= 0)) return 0;
  // The same test as the broad phase's below; with two or more found, the broad phase's order
  // decides which come first, so that walk runs instead.
  Collider* few[FEW_COLLIDERS];
  const int n = OverlapFew(ToB2(center), radius, few, mask.value, includeTriggers);
  if (n == 0) return 0;
  if (n == 1) {
    buffer[0] = few[0];
    return 1;
  }
  // Lives on the stack: the query allocates nothing.
  struct Query final : b2QueryCallback {
    b2Vec2 center;
    float radius;
    Collider** out;
    int capacity;
    uint32_t mask;
    bool triggers;
    int count = 0;
    bool ReportFixture(b2Fixture* f) override {
      Collider* c = ColliderOf(f);
      if (!c || !PassesFilter(*c, mask, triggers) || !OverlapsCircle(*f, center, radius))
        return true;
      out[count++] = c;
      return count < capacity;
    }
  } query;
  query.center = ToB2(center);
  query.radius = radius;
  query.out = buffer;
  query.capacity = capacity;
  query.mask = mask.value;
  query.triggers = includeTriggers;
  b2AABB box;
  box.lowerBound = query.center - b2Vec2(radius, radius);
  box.upperBound = query.center + b2Vec2(radius, radius);
  // The crowd's world first, then the parked colliders, each asked only when it holds some of
  // the mask's layers.
  const int worlds = WorldsOf(mask.value);
  if (worlds & 1) _b2->world.QueryAABB(&query, box);
  if ((worlds & 2) && query.count < capacity) _b2->parked.QueryAABB(&query, box);
  return query.count;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, bool includeTriggers) const {
  b2Vec2 d = ToB2(direction);
  float length = d.Normalize();
  maxDistance = std::min(maxDistance, 1e5f);
  if (length <= b2_epsilon || !(maxDistance > 0)) return false;
  // Keeps the nearest hit: returning the fraction clips the ray there.
  struct Cast final : b2RayCastCallback {
    uint32_t mask;
    bool triggers;
    Collider* best = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
      Collider* c = ColliderOf(f);
      if (!c || !PassesFilter(*c, mask, triggers)) return -1;
      best = c;
      point = p;
      normal = n;
      fraction = frac;
      return frac;
    }
  } cast;
  cast.mask = mask.value;
  cast.triggers = includeTriggers;
  b2Vec2 from = ToB2(origin);
  const b2Vec2 to = from + maxDistance * d;
  // Both worlds cast the same segment, so their fractions compare; the parked world's hit
  // counts only when nearer.
  const int worlds = WorldsOf(mask.value);
  if (worlds & 1) _b2->world.RayCast(&cast, from, to);
  if (worlds & 2) {
    Cast parked = cast;
    parked.best = nullptr;
    _b2->parked.RayCast(&parked, from, to);
    if (parked.best && parked.fraction < cast.fraction) cast = parked;
  }
  if (!cast.best) return false;
  hit.collider = cast.best;
  hit.point = ToWorld(cast.point, origin.y);
  hit.normal = ToWorld(cast.normal);
  hit.distance = cast.fraction * maxDistance;
  return true;
}
