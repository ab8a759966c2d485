// ParticleBurst: throws `count` particles at once — an explosion, a hit spark, a heal sparkle.
// It fires on the first frame after it is enabled (so a spawned effect fires from where it was
// placed), or when Play() is called, and can remove its object once the last particle is gone.
#pragma once

#include "runtime/render/ParticleEmitter.h"

class ParticleBurst : public ParticleEmitter {
  COMPONENT(ParticleBurst)

 public:
  /// Particles per burst (at most CAPACITY alive).
  int count = 20;
  /// Fire once each time the component is enabled.
  bool playOnEnable = true;
  /// Destroy the object when a burst has played out.
  bool destroyWhenDone = false;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnUpdate() override;

  /// Fires a burst at the object's position now.
  void Play();
  /// True from a burst until its last particle is gone.
  bool playing() const { return _played && activeCount() > 0; }

 private:
  bool _pending = false;
  bool _played = false;
};
