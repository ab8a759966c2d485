// CrowdPush: keeps the circles of a crowd from sinking into each other without a Box2D contact
// per touching pair. A crowd member is a simulated rigidbody whose only fixture is a solid
// circle on one of the crowd layers (Physics::crowdLayers): every enemy hull. Box2D makes no
// contact between two members (the world's filter says so); everything else, a member against
// the player's hull or a planet included, stays Box2D's.
//
// Each step, before Box2D's: members are found in a hashed uniform grid, then solved as Box2D
// solves a frictionless contact, with its own constants: velocity passes take out the speed at
// which touching circles close in, position passes push the circles at their end-of-step places
// apart by a share of the overlap (Box2D's slop and largest correction). The push is handed to
// Box2D as extra velocity for that one step, so Box2D moves the body (and its broad-phase box)
// once; Finish takes it out again. Everything runs in the members' order, so runs repeat
// exactly. Its lists keep their room: a crowd as large as one already seen allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

class CrowdPush {
 public:
  /// Makes room for `members` crowd members and their neighbours.
  void Reserve(size_t members);
  /// Forgets the last step's members.
  void Clear();
  /// Adds `body`, whose only fixture is the solid circle `circle`, for this step.
  void Add(b2Body* body, const b2CircleShape& circle);
  /// Solves the members added since Clear for a step of `dt` seconds and sets each pushed
  /// body's velocity for that step.
  void Solve(float dt, int velocityPasses, int positionPasses);
  /// After Box2D's step: takes the push back out of the pushed bodies' velocities.
  void Finish();
  /// Members in the last Solve.
  int memberCount() const { return static_cast<int>(_members.size()); }
  /// Pairs near enough to touch within the last step.
  int pairCount() const { return static_cast<int>(_pairs.size()); }

 private:
  struct Member {
    b2Body* body;
    b2Vec2 offset;  // of the circle's centre from the body's origin, world axes
    b2Vec2 centre;  // at the start of the step
    b2Vec2 velocity;
    b2Vec2 end;   // where the step takes the centre, pushed
    b2Vec2 push;  // velocity added for the step
    float radius;
    float reach;  // the radius and the distance its speed carries it in the step
    float inverseMass;
    float keep;  // share of the velocity Box2D's damping leaves after the step
    int32_t cellX, cellY;
  };
  // A touching pair's impulse, by its bodies (the lower address first); `a` null: empty.
  struct Kept {
    const b2Body* a = nullptr;
    const b2Body* b = nullptr;
    float impulse = 0;
  };
  struct Pair {
    uint32_t a, b;
    b2Vec2 normal;  // from a to b at the start of the step
    bool touching;  // at the start of the step
    float impulse;  // accumulated by the velocity passes
    Kept* kept;     // where the impulse is kept for the next step, if touching
  };
  // A member as the grid's search reads it, stored by slot.
  struct Entry {
    b2Vec2 centre;
    float reach;
    int32_t cellX, cellY;
    uint32_t index;
  };
  void FindPairs(float dt);
  void SortIntoCells();
  uint32_t Slot(int32_t x, int32_t y) const;
  void PairWith(uint32_t i, int32_t cellX, int32_t cellY);
  void PairWithAll(uint32_t i);
  static bool Finds(float a, uint32_t i, float b, uint32_t j);
  void Test(uint32_t i, uint32_t j);
  void WarmStart();
  static uint32_t KeySlot(const b2Body* a, const b2Body* b, uint32_t mask,
                          const std::vector<Kept>& table);
  float KeptImpulse(const b2Body* a, const b2Body* b) const;
  void SolveVelocities(int passes);
  void SolvePositions(float dt, int passes);

  std::vector<Member> _members;
  std::vector<Pair> _pairs;
  std::vector<uint32_t> _slotStart;  // per hash slot, where its members start in _bySlot
  std::vector<Entry> _bySlot;        // the members grouped by hash slot
  // Open-addressed tables of touching pairs' impulses: the last step's, read by this one's warm
  // start, and this step's, filled as it runs. A body freed and another made at its address
  // between two steps could take up its pair's impulse once: a push that fades within a step.
  std::vector<Kept> _kept, _keeping;
  uint32_t _slotMask = 0;
  float _cell = 1;
  b2Vec2 _origin{0, 0};
};
