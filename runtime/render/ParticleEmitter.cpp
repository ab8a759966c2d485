/*
 * Keeps live particles packed at the front of one block, so the first _count entries are the live
 * ones and every loop stops there. Emit makes room and then appends, Simulate ages, moves and
 * retires, and Draw turns what is left into one batch of triangles. The block exists only while it
 * is needed: Simulate and ClearParticles give it back, and the next Emit takes a new one.
 */
#include "runtime/render/ParticleEmitter.h"

#include <algorithm>

#include "runtime/core/Random.h"
#include "runtime/core/Transform.h"
#include "runtime/render/WorldDraw.h"

namespace {
// Sorts the two ends first, so a range authored as [5, 2] works like [2, 5].
float RangeOf(Vec2 r) {
  return CosmeticRandom::Range(std::min(r.x, r.y), std::max(r.x, r.y));
}
// The smallest block of particles an emitter takes.
constexpr int FIRST_ROOM = 16;
}  // namespace

// Blocks come from the object storage's size buckets (explicit calls of Object's allocation
// functions), so they are recycled like the components' own storage and handed back with it
// between games.
ParticleEmitter::~ParticleEmitter() {
  GiveBackBlock();
}

// Leaves _count alone, so callers must have it at zero or be destroying the emitter. The zeroed
// _room makes the next Emit take a block.
void ParticleEmitter::GiveBackBlock() {
  if (!_particles) return;
  Object::operator delete(_particles, sizeof(Particle) * static_cast<size_t>(_room));
  _particles = nullptr;
  _room = 0;
}

void ParticleEmitter::ClearParticles() {
  _count = 0;
  GiveBackBlock();
}

// Doubles from FIRST_ROOM: a need of 20 gives 32, and 100 gives 128. Needs of 16 or less, zero
// included, give 16.
int ParticleEmitter::RoomFor(int need) {
  int room = FIRST_ROOM;
  while (room < need) room *= 2;
  return std::min(room, CAPACITY);
}

void ParticleEmitter::Grow(int need) {
  const int room = RoomFor(need);
  auto* block =
      static_cast<Particle*>(Object::operator new(sizeof(Particle) * static_cast<size_t>(room)));
  if (_particles) {
    std::copy(_particles, _particles + _count, block);
    // The size must be that of the old block, so _room changes only after this.
    Object::operator delete(_particles, sizeof(Particle) * static_cast<size_t>(_room));
  }
  _particles = block;
  _room = room;
}

void ParticleEmitter::Describe(Fields& f) {
  WorldRenderer::Describe(f);
  f("speed", speed);
  f("lifetime", lifetime);
  f("size", size);
  f("endSize", endSize);
  f("startColor", startColor);
  f("endColor", endColor);
  f("direction", direction);
  f("spread", spread);
  f("emitRadius", emitRadius);
  f("gravity", gravity);
  f("drag", drag);
  f("additive", additive);
  f("soft", soft);
}

void ParticleEmitter::Emit(int n) {
  const Transform& t = transform();
  Vec3 origin = t.position();
  Vec3 dir = t.TransformDirection(direction);
  // A direction with no part in the play plane has no yaw, so it falls back to heading 0.
  float heading = (dir.x == 0 && dir.z == 0) ? 0.0f : mathf::Yaw(dir);
  // Grows once for the whole burst, before any write: with 10 alive and n = 20, need is 30 and the
  // block holds 32. A negative n counts as zero.
  if (const int need = std::min(_count + std::max(n, 0), CAPACITY); need > _room) Grow(need);
  for (int i = 0; i < n && _count < CAPACITY; ++i) {
    Particle& p = _particles[_count++];
    Vec2 offset = CosmeticRandom::insideUnitCircle() * emitRadius;
    p.position = origin + Vec3(offset.x, 0, offset.y);
    p.velocity = mathf::FromYaw(heading + CosmeticRandom::Range(-spread, spread)) * RangeOf(speed);
    p.age = 0;
    // The floor keeps Draw's age / lifetime from dividing by zero.
    p.lifetime = std::max(RangeOf(lifetime), 1e-3f);
    p.size = RangeOf(size);
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  // Stops at zero, since a long frame with strong drag would otherwise turn the velocity round.
  float keep = std::max(0.0f, 1.0f - drag * dt);
  for (int i = 0; i < _count;) {
    Particle& p = _particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Order does not matter for dots: fill the hole with the last one.
      p = _particles[--_count];
      // The index stays put, so the particle moved into the hole is aged in this same pass.
      continue;
    }
    p.velocity = p.velocity * keep + gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  // A burst played out holds nothing until it fires again.
  if (_count == 0) GiveBackBlock();
}

void ParticleEmitter::Draw(WorldDraw& draw) {
  if (_count == 0) return;
  SDL_Texture* texture = draw.painter.Builtin(soft ? BuiltinTexture::Glow : BuiltinTexture::Disc);
  if (!texture) return;
  draw.vertices.clear();
  draw.indices.clear();
  for (int i = 0; i < _count; ++i) {
    const Particle& p = _particles[i];
    Vec3 s = draw.Project(p.position);
    if (!draw.InFront(s)) continue;
    float t = p.age / p.lifetime;
    // Half the diameter: size 0.4 with endSize 0 is 0.1 units at mid-life.
    float radius = 0.5f * p.size * mathf::LerpUnclamped(1, endSize, t) * draw.PixelsPerUnit(s.z);
    if (radius <= 0.05f || !draw.OnScreen(s, radius)) continue;
    // Soft dots fade long before their rim: draw them larger to keep the visible size.
    if (soft) radius *= 1.6f;
    SDL_Color c = ToSdlColor(Color::Lerp(startColor, endColor, t));
    if (soft) {
      AppendGlowSpot(draw.vertices, draw.indices, {s.x, s.y}, {radius, radius}, c);
      continue;
    }
    int base = static_cast<int>(draw.vertices.size());
    draw.vertices.push_back({{s.x - radius, s.y - radius}, c, {0, 0}});
    draw.vertices.push_back({{s.x + radius, s.y - radius}, c, {1, 0}});
    draw.vertices.push_back({{s.x + radius, s.y + radius}, c, {1, 1}});
    draw.vertices.push_back({{s.x - radius, s.y + radius}, c, {0, 1}});
    draw.indices.insert(draw.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  draw.painter.DrawTexturedTriangles(texture, draw.vertices, draw.indices,
                                     additive ? BlendMode::Additive : BlendMode::Alpha);
}
