// Animator: a small animation controller. It holds named boolean parameters; each authored clip
// plays while its parameter has the clip's value and stops when it changes. A clip either loops
// a transform tween of a target (local position, scale or Euler angles, by an offset from the
// target's rest pose, back and forth) or steps a sprite renderer through frames. A stopped clip
// puts its target back at rest (its first frame).
//
//   { "type": "Animator", "clips": [
//       { "parameter": "Shooting", "target": "Barrel", "property": "LocalPosition",
//         "offset": [0, 0, -0.3], "duration": 0.08 },
//       { "parameter": "Shooting", "target": "Glow", "property": "Frames",
//         "frames": ["@Sprites/A", "@Sprites/B"], "fps": 12 } ] }
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/tween/Tween.h"

class Sprite;
class SpriteRenderer;

enum class AnimatedProperty { LocalPosition, LocalScale, LocalEuler, Frames };
ENUM_NAMES(AnimatedProperty, {"LocalPosition", 0}, {"LocalScale", 1}, {"LocalEuler", 2},
           {"Frames", 3});

/// One authored animation, played while `parameter` equals `whenTrue`.
struct AnimatorClip {
  std::string parameter;
  /// The parameter value that plays the clip.
  bool whenTrue = true;
  /// The object animated.
  Ref<Transform> target;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  /// Tweened properties: the swing away from the rest value, and seconds of one swing.
  Vec3 offset{0};
  float duration = 0.1f;
  /// Frames: the pictures in order and how many are shown per second.
  std::vector<const Sprite*> frames;
  float fps = 10;

  /// Serialised: every field above.
  void Describe(Fields& f);

  // Run-time state.
  Tween tween;
  Vec3 rest{0};
  bool playing = false;
  float frameClock = 0;
};

class Animator : public Component {
  COMPONENT(Animator)

 public:
  std::vector<AnimatorClip> clips;

  /// Serialised: clips.
  void Describe(Fields& f) override;
  /// Records each tweened target's rest value and starts the clips of false parameters.
  void OnStart() override;
  /// Steps the frame clips that play.
  void OnUpdate() override;
  /// Stops every clip, putting targets at rest.
  void OnDisable() override;

  /// Sets a parameter; clips start or stop only when its value changes.
  void SetBool(std::string_view name, bool value);
  /// A parameter's value (false when never set).
  bool GetBool(std::string_view name) const;

 private:
  struct Parameter {
    std::string name;
    bool value = false;
  };
  void Refresh(AnimatorClip& clip);
  void Start(AnimatorClip& clip);
  void Stop(AnimatorClip& clip);
  // Parameters a new animator has room for (turrets come and go with their ships).
  static constexpr size_t KEPT_PARAMETERS = 2;
  std::vector<Parameter> _parameters;
  bool _started = false;
};
