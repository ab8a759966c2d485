/*
 * Passes pointer events on while control is enabled; a release after play has stopped is dropped
 * too, so a listener has to end its own drag on the state change.
 */
#include "player/InputArea.h"

#include "game/Game.h"

void InputArea::OnCreate() {
  VTBehaviour::OnCreate();
  if (Game* g = game())
    g->onStateChange().Add(this, [this](Game::States s) { OnStateChanged(static_cast<int>(s)); });
}

void InputArea::OnStateChanged(int state) {
  _isControllable = state == static_cast<int>(Game::States::Playing);
}

void InputArea::OnPointerDown(PointerEventData& data) {
  if (_isControllable) _onInputChanged.Invoke(data, State::Began);
}

void InputArea::OnDrag(PointerEventData& data) {
  if (_isControllable) _onInputChanged.Invoke(data, State::Executing);
}

void InputArea::OnPointerUp(PointerEventData& data) {
  if (_isControllable) _onInputChanged.Invoke(data, State::Ended);
}
