// ParticleEmitter: the shared part of ParticleBurst and ParticleSystem — particles living in world
// space (they stay where they were emitted when the object moves), each with a speed, a lifetime
// and a size, coloured from startColor to endColor over its life and drawn as soft or round dots
// facing the camera. Their storage is a recycled block with room for 16, 32, 64 or CAPACITY,
// taken when particles are emitted, grown when more are alive at once and handed back when the
// last one is gone: nothing comes from the heap once the blocks are warm, and the many emitters
// that seldom fire (a hull's hit sparks) hold nothing between bursts. Past CAPACITY live
// particles, new ones are dropped. Particles move in
// scaled time (a paused game freezes them).
#pragma once

#include "runtime/core/Color.h"
#include "runtime/render/WorldRenderer.h"

class ParticleEmitter : public WorldRenderer {
 public:
  /// Most particles alive at once per emitter.
  static constexpr int CAPACITY = 128;

  /// Launch speed, world units per second: [min, max].
  Vec2 speed{2, 5};
  /// Lifetime in seconds: [min, max].
  Vec2 lifetime{0.4f, 0.8f};
  /// Diameter in world units at birth: [min, max].
  Vec2 size{0.2f, 0.4f};
  /// Size at the end of life, as a factor of the birth size.
  float endSize = 0;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  /// Launch direction in the object's local space; only its heading in the play plane counts.
  Vec3 direction{0, 0, 1};
  /// Launch headings spread up to this many degrees either side of `direction` (180: all round).
  float spread = 180;
  /// Particles start within this radius of the object, in the play plane (world units).
  float emitRadius = 0;
  /// Constant acceleration, world units per second squared.
  Vec3 gravity{0, 0, 0};
  /// Fraction of speed lost per second.
  float drag = 0;
  /// Adds light (sparks, flames) instead of blending.
  bool additive = true;
  /// Soft-edged dots; off, crisp round ones.
  bool soft = true;

  ParticleEmitter() = default;
  ~ParticleEmitter() override;

  void Describe(Fields& f) override;
  void Draw(WorldDraw& draw) override;
  /// False while no particle is alive (most emitters wait for their next burst).
  bool MayShow(const WorldDraw&, const Vec3&) const override { return _count > 0; }

  /// Particles alive now.
  int activeCount() const { return _count; }
  /// Particles the emitter has room for without taking a larger block (0 once none is alive).
  int room() const { return _room; }
  /// Removes every live particle.
  void ClearParticles();
  /// The room of the block an emitter takes for `particles` live particles.
  static int BlockRoomFor(int particles) { return RoomFor(particles); }
  /// Makes sure `count` free blocks with room for `room` particles wait in the object storage,
  /// taking them from the heap now, so bursts past an earlier peak find storage.
  static void ReserveBlocks(int room, size_t count) {
    Object::ReserveBlocks(sizeof(Particle) * static_cast<size_t>(room), count);
  }

 protected:
  /// Launches up to `n` particles from the object's current position.
  void Emit(int n);
  /// Ages, moves and retires particles by `dt` seconds.
  void Simulate(float dt);

 private:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
  };
  /// Moves the particles into a block with room for at least `need` of them.
  void Grow(int need);
  void GiveBackBlock();
  /// The room of the block that holds `need` particles.
  static int RoomFor(int need);

  Particle* _particles = nullptr;
  int _room = 0;
  int _count = 0;
};
