// ParticleSystem: a steady stream of particles at `rate` per second while emitting — an engine
// trail, smoke, a shield shimmer. Stop() ends the stream and lets the live particles fade out.
#pragma once

#include "runtime/render/ParticleEmitter.h"

class ParticleSystem : public ParticleEmitter {
  COMPONENT(ParticleSystem)

 public:
  /// Particles per second while emitting.
  float rate = 20;
  /// The stream is on (the game switches it, e.g. while the ship moves).
  bool emitting = true;
  /// Share of `rate` emitted, 0..1, set by game code each frame (an engine's exhaust follows its
  /// ship's speed); not authored.
  float rateScale = 1;

  void Describe(Fields& f) override;
  void OnUpdate() override;

  /// Starts the stream.
  void Play() { emitting = true; }
  /// Ends the stream; live particles finish their lives.
  void Stop() { emitting = false; }

 private:
  float _owed = 0;  // fraction of a particle carried to the next frame
};
