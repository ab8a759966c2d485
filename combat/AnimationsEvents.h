// AnimationsEvents: the relay that animation data of ship models calls into — a named moment of
// an animation, or a visual effect to spawn. Listeners subscribe here; no game code listens yet.
#pragma once

#include <cstdint>

#include "foundation/Action.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class FXEventSO;

/// Moments an animation can announce.
enum class AnimEvents : int32_t {
  OnAttackEnded = 0,
  OnHit = 1,
  OnReload = 2,
  OnMoveStop = 3,
  OnMoveStart = 4,
  OnAttack = 5,
  OnDrop = 6,
  OnTake = 7,
  OnDeath = 8,
  OnInteract = 9,
  OnCharge = 10,
};

ENUM_NAMES(AnimEvents, {"OnAttackEnded", 0}, {"OnHit", 1}, {"OnReload", 2}, {"OnMoveStop", 3},
           {"OnMoveStart", 4}, {"OnAttack", 5}, {"OnDrop", 6}, {"OnTake", 7}, {"OnDeath", 8},
           {"OnInteract", 9}, {"OnCharge", 10});

class AnimationsEvents : public VTBehaviour {
  COMPONENT(AnimationsEvents)

 public:
  /// Raises the animation-moment event with `events`.
  void AnimEvent(AnimEvents events);
  /// Raises the visual-effect event with `eventSO`.
  void FXEvent(const FXEventSO* eventSO);

  /// Subscribes to animation moments; returns the token RemoveListener takes.
  ListenerToken AddListener(Action<AnimEvents>::Callback listener);
  /// Subscribes to visual-effect requests.
  ListenerToken AddListener(Action<const FXEventSO*>::Callback listener);
  /// Removes an animation-moment listener.
  void RemoveAnimListener(ListenerToken token);
  /// Removes a visual-effect listener.
  void RemoveFxListener(ListenerToken token);

 private:
  Action<const FXEventSO*> _onFxEvent;
  Action<AnimEvents> _onAnimEvent;
};
