#include "player/Joystick.h"

#include "game/Game.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

REGISTER_COMPONENT(Joystick, 0);

namespace {
constexpr float DIRECTION_EPSILON = 0.00001f;
// Keys and sticks steer around a virtual base at the centre of the lower screen half.
constexpr Vec2 KEY_BASE_REFERENCE{624, 900};
}  // namespace

void Joystick::Describe(Fields& f) {
  f("fix", fix);
  f("visible", visible);
  f("iJoystickBase", iJoystickBase);
  f("iJoystickHandle", iJoystickHandle);
}

float Joystick::DISTANCE_MAX() {
  return ScreenScaleH() * 100.0f;
}

void Joystick::OnCreate() {
  InputArea::OnCreate();
  if (visible) UpdateUI(State::Ended);
  onInputChanged().Add(this, &Joystick::OnInputUpdated);
  if (Game* g = game())
    g->onStateChange().Add(this,
                           [this](Game::States s) { OnGameStateChanged(static_cast<int>(s)); });
  if (Input* input = Input::current())
    input->onSteer.AddListener([this](Vec2 v, SteerPhase p) { OnSteer(v, static_cast<int>(p)); },
                               this);
}

void Joystick::OnDisable() {
  UpdateJoystick(State::Ended);
}

void Joystick::OnInputUpdated(const PointerEventData& pointer, State state) {
  if (!isControllable()) return;
  focus = pointer.position;
  if (state == State::Began) startFocus = pointer.position;
  UpdateJoystick(state);
}

void Joystick::OnGameStateChanged(int state) {
  if (state != static_cast<int>(Game::States::Playing)) {
    UpdateJoystick(State::Ended);
    return;
  }
  // Keys or a stick already held when the run starts steer at once: their Began went out
  // before the stick could take it.
  Input* input = Input::current();
  if (input && glm::length(input->steer()) > mathf::EPSILON)
    OnSteer(mathf::Normalized(input->steer()), static_cast<int>(State::Began));
}

// Keys and the gamepad stick move the handle around a fixed virtual base, so they send the same
// events a finger would.
void Joystick::OnSteer(Vec2 steer, int phase) {
  if (!isControllable()) return;
  auto state = static_cast<State>(phase);
  Vec2 base = KEY_BASE_REFERENCE * Vec2(ScreenScaleW(), ScreenScaleH());
  if (state == State::Began) startFocus = base;
  focus = startFocus + steer * DISTANCE_MAX();
  UpdateJoystick(state);
}

void Joystick::UpdateJoystick(State state) {
  float max = DISTANCE_MAX();
  if (!fix && glm::length(focus - startFocus) > max)
    startFocus = focus + mathf::ClampMagnitude(startFocus - focus, max);
  focus = startFocus + mathf::ClampMagnitude(focus - startFocus, max);
  Vec2 d = focus - startFocus;
  float len = glm::length(d);
  direction = len <= DIRECTION_EPSILON ? Vec2(0) : d / len;
  _onJoystickUpdated.Invoke(direction, state);
  if (visible) UpdateUI(state);
}

void Joystick::UpdateUI(State state) {
  bool show = state != State::Ended;
  auto place = [show](Image* image, Vec2 at) {
    if (!image) return;
    // Every frame of a drag: found by type record, not by a cast per component.
    if (auto* rt = FinalComponent<RectTransform>(image->gameObject())) rt->SetScreenPosition(at);
    if (image->gameObject().activeSelf() != show) image->gameObject().SetActive(show);
  };
  place(iJoystickHandle.Get(), focus);
  place(iJoystickBase.Get(), startFocus);
}
