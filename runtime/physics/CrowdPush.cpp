#include "runtime/physics/CrowdPush.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace {
// Neighbour pairs each member has room for from the start (a packed crowd has about 3).
constexpr size_t PAIRS_PER_MEMBER = 8;
// Grid cells whose members are found through one hash slot, at least.
constexpr uint32_t SLOTS_PER_MEMBER = 2;
// Slots of the kept impulses' table per pair, at least (open addressing stays short).
constexpr uint32_t SLOTS_PER_PAIR = 2;
// Cell coordinates are clamped here, far beyond any play field, so a stray pose cannot
// overflow them.
constexpr float MAX_CELL = 1e8f;
// Cells across a member's search at most; one reaching further tests every member.
constexpr int64_t MAX_SEARCH = 16;
// A cell's side in reaches of the crowd's mean member: a usual member looks in 2 by 2 to 3 by 3
// cells.
constexpr float CELL_PER_REACH = 3;
// Circles nearer than this (Box2D units) push along a fixed axis: no normal can be measured.
constexpr float COINCIDENT = 1e-6f;

int32_t CellOf(float v, float cell) {
  const float c = std::floor(v / cell);
  return static_cast<int32_t>(std::clamp(std::isfinite(c) ? c : 0.0f, -MAX_CELL, MAX_CELL));
}

b2Vec2 NormalOf(const b2Vec2& from, const b2Vec2& to, float& distance) {
  b2Vec2 d = to - from;
  distance = d.Length();
  if (distance < COINCIDENT) return b2Vec2(1, 0);
  return (1.0f / distance) * d;
}
}  // namespace

void CrowdPush::Reserve(size_t members) {
  _members.reserve(members);
  _pairs.reserve(members * PAIRS_PER_MEMBER);
  _bySlot.reserve(members);
  _slotStart.reserve(std::bit_ceil(std::max<size_t>(members * SLOTS_PER_MEMBER, 1)) + 1);
  const size_t kept =
      std::bit_ceil(std::max<size_t>(members * PAIRS_PER_MEMBER * SLOTS_PER_PAIR, 1));
  _kept.reserve(kept);
  _keeping.reserve(kept);
}

void CrowdPush::Clear() {
  _members.clear();
  _pairs.clear();
}

void CrowdPush::Add(b2Body* body, const b2CircleShape& circle) {
  const b2Transform& xf = body->GetTransform();
  const float mass = body->GetMass();
  Member m{};
  m.body = body;
  m.offset = b2Mul(xf.q, circle.m_p);
  m.centre = xf.p + m.offset;
  m.velocity = body->GetLinearVelocity();
  m.radius = circle.m_radius;
  m.inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  _members.push_back(m);
}

void CrowdPush::Solve(float dt, int velocityPasses, int positionPasses) {
  if (_members.size() < 2 || !(dt > 0)) return;  // no push: Finish leaves them
  FindPairs(dt);
  if (_pairs.empty()) return;
  SolveVelocities(velocityPasses);
  SolvePositions(dt, positionPasses);
  for (Member& m : _members) {
    const b2Vec2 planned = m.centre + (dt * m.keep) * m.velocity;
    const b2Vec2 correction = m.end - planned;
    m.push =
        correction.x == 0 && correction.y == 0 ? b2Vec2_zero : (1.0f / (dt * m.keep)) * correction;
    if (m.push.x != 0 || m.push.y != 0 || m.velocity != m.body->GetLinearVelocity())
      m.body->SetLinearVelocity(m.velocity + m.push);
  }
}

void CrowdPush::Finish() {
  for (const Member& m : _members)
    if (m.push.x != 0 || m.push.y != 0)
      m.body->SetLinearVelocity(m.body->GetLinearVelocity() - m.keep * m.push);
  _members.clear();
}

// Every pair whose circles may touch by the end of the step: nearer than their reaches (the
// radius and the distance the speed carries it). Each pair is found by the member of the larger
// reach, which looks in the cells its box of twice its reach covers: the cells fit the crowd's
// usual member, and a large or fast one looks further instead of every member looking as far.
void CrowdPush::FindPairs(float dt) {
  float sum = 0;
  b2Vec2 low(b2_maxFloat, b2_maxFloat);
  for (Member& m : _members) {
    m.reach = m.radius + dt * m.velocity.Length();
    sum += m.reach;
    low = b2Min(low, m.centre);
    m.keep = 1.0f / (1.0f + dt * std::max(m.body->GetLinearDamping(), 0.0f));
  }
  _origin = std::isfinite(low.x) && std::isfinite(low.y) ? low : b2Vec2_zero;
  const float cell = CELL_PER_REACH * sum / static_cast<float>(_members.size());
  _cell = cell > 0 && std::isfinite(cell) ? cell : 1.0f;
  SortIntoCells();
  for (uint32_t i = 0; i < _members.size(); ++i) {
    const Member& m = _members[i];
    const b2Vec2 from = m.centre - _origin;
    const float look = 2 * m.reach;
    const int32_t x0 = CellOf(from.x - look, _cell), x1 = CellOf(from.x + look, _cell);
    const int32_t y0 = CellOf(from.y - look, _cell), y1 = CellOf(from.y + look, _cell);
    if (static_cast<int64_t>(x1) - x0 > MAX_SEARCH || static_cast<int64_t>(y1) - y0 > MAX_SEARCH) {
      PairWithAll(i);
      continue;
    }
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) PairWith(i, x, y);
  }
}

// Groups the members by hash slot of their cell (a counting sort, so the order within a slot
// is the members' order), each with what the search reads.
void CrowdPush::SortIntoCells() {
  const uint32_t slots = std::bit_ceil(static_cast<uint32_t>(_members.size()) * SLOTS_PER_MEMBER);
  _slotMask = slots - 1;
  _slotStart.assign(slots + 1, 0);
  for (Member& m : _members) {
    m.cellX = CellOf(m.centre.x - _origin.x, _cell);
    m.cellY = CellOf(m.centre.y - _origin.y, _cell);
    ++_slotStart[Slot(m.cellX, m.cellY) + 1];
  }
  for (uint32_t s = 0; s < slots; ++s) _slotStart[s + 1] += _slotStart[s];
  _bySlot.resize(_members.size());
  for (uint32_t i = 0; i < _members.size(); ++i) {
    const Member& m = _members[i];
    _bySlot[_slotStart[Slot(m.cellX, m.cellY)]++] = {m.centre, m.reach, m.cellX, m.cellY, i};
  }
  // Each slot's start was moved to its end: shift back.
  for (uint32_t s = slots; s > 0; --s) _slotStart[s] = _slotStart[s - 1];
  _slotStart[0] = 0;
}

uint32_t CrowdPush::Slot(int32_t x, int32_t y) const {
  const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  return (h ^ (h >> 16)) & _slotMask;
}

// Whether the member of reach `a` and index `i` is the one that finds its pair with the member
// of reach `b` and index `j`.
bool CrowdPush::Finds(float a, uint32_t i, float b, uint32_t j) {
  return b < a || (b == a && j > i);
}

void CrowdPush::Test(uint32_t i, uint32_t j) {
  const Member& a = _members[i];
  const Member& b = _members[j];
  const float near = a.reach + b.reach;
  if (!((b.centre - a.centre).LengthSquared() < near * near)) return;
  float distance;
  const b2Vec2 normal = NormalOf(a.centre, b.centre, distance);
  _pairs.push_back({i, j, normal, distance < a.radius + b.radius, 0.0f, nullptr});
}

// Pairs member `i` with the members of one cell it finds; a slot shared by other cells holds
// members whose own cell tells them apart.
void CrowdPush::PairWith(uint32_t i, int32_t cellX, int32_t cellY) {
  const Member& a = _members[i];
  const uint32_t s = Slot(cellX, cellY);
  for (uint32_t k = _slotStart[s]; k < _slotStart[s + 1]; ++k) {
    const Entry& e = _bySlot[k];
    if (e.cellX != cellX || e.cellY != cellY || !Finds(a.reach, i, e.reach, e.index)) continue;
    const float near = a.reach + e.reach;
    if ((e.centre - a.centre).LengthSquared() < near * near) Test(i, e.index);
  }
}

// A member reaching across more cells than a search would visit tests every member instead.
void CrowdPush::PairWithAll(uint32_t i) {
  for (uint32_t j = 0; j < _members.size(); ++j)
    if (j != i && Finds(_members[i].reach, i, _members[j].reach, j)) Test(i, j);
}

// The impulse each touching pair had at the end of the last step's passes, applied again at
// the start (Box2D's warm start): a packed crowd pressed from outside keeps its push from step
// to step instead of building it anew with a few passes.
void CrowdPush::WarmStart() {
  const uint32_t slots = std::bit_ceil(static_cast<uint32_t>(_pairs.size()) * SLOTS_PER_PAIR);
  _keeping.assign(slots, Kept{});
  const uint32_t keepingMask = slots - 1;
  for (Pair& p : _pairs) {
    if (!p.touching) continue;
    Member& a = _members[p.a];
    Member& b = _members[p.b];
    const auto [first, second] = std::minmax(a.body, b.body, std::less<b2Body*>());
    p.impulse = KeptImpulse(first, second);
    a.velocity -= (p.impulse * a.inverseMass) * p.normal;
    b.velocity += (p.impulse * b.inverseMass) * p.normal;
    p.kept = &_keeping[KeySlot(first, second, keepingMask, _keeping)];
    *p.kept = {first, second, 0};
  }
}

uint32_t CrowdPush::KeySlot(const b2Body* a, const b2Body* b, uint32_t mask,
                            const std::vector<Kept>& table) {
  const auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
  auto s = static_cast<uint32_t>(h >> 32) & mask;
  while (table[s].a && (table[s].a != a || table[s].b != b)) s = (s + 1) & mask;
  return s;
}

float CrowdPush::KeptImpulse(const b2Body* a, const b2Body* b) const {
  if (_kept.empty()) return 0;
  const Kept& k = _kept[KeySlot(a, b, static_cast<uint32_t>(_kept.size()) - 1, _kept)];
  return k.a ? k.impulse : 0.0f;
}

// Touching circles stop closing in, as a frictionless contact without bounce: the impulses
// add up over the passes and never pull.
void CrowdPush::SolveVelocities(int passes) {
  WarmStart();
  for (int pass = 0; pass < passes; ++pass)
    for (Pair& p : _pairs) {
      if (!p.touching) continue;
      Member& a = _members[p.a];
      Member& b = _members[p.b];
      const float weight = a.inverseMass + b.inverseMass;
      if (weight <= 0) continue;
      const float closing = b2Dot(b.velocity - a.velocity, p.normal);
      const float total = std::max(p.impulse - closing / weight, 0.0f);
      const float change = total - p.impulse;
      p.impulse = total;
      a.velocity -= (change * a.inverseMass) * p.normal;
      b.velocity += (change * b.inverseMass) * p.normal;
    }
  for (const Pair& p : _pairs)
    if (p.kept) p.kept->impulse = p.impulse;
  _kept.swap(_keeping);
}

// Circles where the step takes them are pushed apart as Box2D's position passes push touching
// shapes: a share of the overlap beyond the slop, at most its largest correction a pass.
void CrowdPush::SolvePositions(float dt, int passes) {
  for (Member& m : _members) m.end = m.centre + (dt * m.keep) * m.velocity;
  for (int pass = 0; pass < passes; ++pass)
    for (const Pair& p : _pairs) {
      Member& a = _members[p.a];
      Member& b = _members[p.b];
      const float weight = a.inverseMass + b.inverseMass;
      if (weight <= 0) continue;
      // Circles nearer than their radii less the slop are all that a pass moves.
      const float sunk = a.radius + b.radius - b2_linearSlop;
      if (!((b.end - a.end).LengthSquared() < sunk * sunk)) continue;
      float distance;
      const b2Vec2 normal = NormalOf(a.end, b.end, distance);
      const float separation = distance - a.radius - b.radius;
      const float c =
          b2Clamp(b2_baumgarte * (separation + b2_linearSlop), -b2_maxLinearCorrection, 0.0f);
      if (c >= 0) continue;
      const float impulse = -c / weight;
      a.end -= (impulse * a.inverseMass) * normal;
      b.end += (impulse * b.inverseMass) * normal;
    }
}
