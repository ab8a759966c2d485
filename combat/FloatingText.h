// FloatingText: a damage number on a world-space canvas. When it appears it grows from half size
// while drifting to `direction`, shrinks out after `fadeDelay`, and removes itself; it always
// faces the screen.
#pragma once

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class Canvas;
class Text;

class FloatingText : public VTBehaviour {
  COMPONENT(FloatingText)

 public:
  /// x and y: the anchored position the label drifts to, canvas units.
  Vec3 direction{0, 80, 0};
  /// Seconds of the drift and grow phase.
  float time = 0.5f;
  /// Seconds of the shrink-out.
  float fadeTime = 0.25f;
  /// Seconds from the start until the shrink-out begins.
  float fadeDelay = 0.45f;
  /// The label and the world-space canvas holding it.
  Ref<Text> tmp;
  Ref<Canvas> canvas;
  /// A dark copy of the label drawn behind it (a sibling before it), so numbers stay readable
  /// over explosions; it follows the label's text, size and motion. May be empty.
  Ref<Text> shadow;

  /// Serialised: direction, time, fadeTime, fadeDelay, tmp, canvas, shadow.
  void Describe(Fields& f) override;
  /// Starts the drift, grow and shrink sequence; the object goes when it completes.
  void OnEnable() override;
  /// Turns the number to face along the camera's forward direction; the shadow follows the label.
  void OnLateUpdate() override;
};
