// CameraNoise: procedural shake on a virtual camera. Smooth gradient noise moves the camera
// along its own axes and turns it a little; the amplitude gain scales how far (0 keeps it still)
// and the frequency gain how fast. Game code sets the gains to start and stop a shake.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class CameraNoise : public Component {
  COMPONENT(CameraNoise)

 public:
  /// Multiplies the profile's amplitudes; 0 means no shake at all.
  float amplitudeGain = 0;
  /// Multiplies the profile's frequency.
  float frequencyGain = 1;
  /// Profile: largest offset along the camera's right, up and forward at gain 1, world units.
  Vec3 positionAmplitude{0.1f, 0.1f, 0.05f};
  /// Profile: largest turn in pitch, yaw and roll at gain 1, degrees.
  Vec3 rotationAmplitude{0.2f, 0.2f, 0.1f};
  /// Profile: noise cycles per second at gain 1.
  float frequency = 1;
  /// Noise pattern; 0 draws one from Random when the component is created.
  int seed = 0;

  void Describe(Fields& f) override;
  void OnCreate() override;

  /// Moves the noise on by `dt` seconds at the current frequency (the follow camera calls it).
  void Advance(float dt);
  /// Current offset along the camera's axes (right, up, forward), world units.
  Vec3 positionOffset() const;
  /// Current extra turn (pitch, yaw, roll), degrees.
  Vec3 rotationOffset() const;

 private:
  Vec3 Channels(int first) const;
  double _time = 0;  // noise time: seconds × frequency × gain, summed
};
