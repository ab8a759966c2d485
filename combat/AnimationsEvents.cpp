/*
 * Relays two separate streams, animation moments and effect requests, each through its own Action,
 * so a token must go back to the remove method of the stream that issued it.
 */
#include "combat/AnimationsEvents.h"

REGISTER_COMPONENT(AnimationsEvents, 0);

void AnimationsEvents::AnimEvent(AnimEvents events) {
  _onAnimEvent.Invoke(events);
}

void AnimationsEvents::FXEvent(const FXEventSO* eventSO) {
  _onFxEvent.Invoke(eventSO);
}

ListenerToken AnimationsEvents::AddListener(Action<AnimEvents>::Callback listener) {
  return _onAnimEvent.Add(std::move(listener));
}

ListenerToken AnimationsEvents::AddListener(Action<const FXEventSO*>::Callback listener) {
  return _onFxEvent.Add(std::move(listener));
}

void AnimationsEvents::RemoveAnimListener(ListenerToken token) {
  _onAnimEvent.Remove(token);
}

void AnimationsEvents::RemoveFxListener(ListenerToken token) {
  _onFxEvent.Remove(token);
}
