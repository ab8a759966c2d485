// DestroyEntity: a wreck breaking apart. Every direct child of the wreck flies outwards from its
// centre, spinning, slowing along an authored curve, then shrinks away; the wreck removes itself
// one second after its longest-lived part ends.
#pragma once

#include <vector>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Fields.h"

class DestroyEntity : public VTBehaviour {
  COMPONENT(DestroyEntity)

 public:
  /// Seconds the wreck outlives its longest flight.
  static constexpr float LINGER = 1;
  /// Seconds of a part's final shrink.
  static constexpr float SHRINK_TIME = 0.25f;

  /// One flying part.
  struct DestroyedPart {
    Ref<Transform> transform;
    /// Spin axis (a point inside the unit ball, not normalised) and speed, degrees per second.
    Vec3 rotation{0};
    float angle = 0;
    /// Unit vector from the wreck's centre to the part (zero for a part at the centre).
    Vec3 direction{0};
    Vec3 startpos{0};
    float force = 0;
    /// Seconds of flight left.
    float lifetime = 0;

    /// One frame of flight; at its end the part shrinks to nothing.
    void Update(float maxLifetime, const Curve& decelerationCurve);
  };

  /// Smallest (x) and largest (y) push of a part; y must be above 0.
  Vec2 force{1, 2};
  /// Seconds of flight of a part pushed with the largest force.
  float lifetime = 1;
  /// Fraction of a part's push used at each moment of its flight, over [0, 1].
  Curve decelerationCurve = Curve::Linear(0, 1, 1, 0);

  const std::vector<DestroyedPart>& parts() const { return _parts; }

  /// Serialised: force, lifetime, decelerationCurve.
  void Describe(Fields& f) override;
  /// Gives every direct child its push, spin and flight time; schedules the wreck's removal.
  void OnCreate() override;
  /// Moves every part.
  void OnUpdate() override;

 private:
  // Parts a wreck's list has room for from the start (wrecks come with every kill).
  static constexpr size_t KEPT_PARTS = 12;
  std::vector<DestroyedPart> _parts;
};
