/*
 * Shows a hint while the game is in the Playing state and the stored data reports no steer yet,
 * then shrinks it away on the first real steer. State changes decide showing, joystick updates
 * decide hiding, and both consult the same stored flag.
 */
#include "ui/FirstRunHint.h"

#include "game/DataManager.h"
#include "game/MenuGame.h"
#include "player/Joystick.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Graphic.h"

REGISTER_COMPONENT(FirstRunHint, 0);

void FirstRunHint::Describe(Fields& f) {
  f("joystick", joystick);
}

void FirstRunHint::OnCreate() {
  UIElement::OnCreate();
  if (Game* g = game()) g->onStateChange().Add(this, &FirstRunHint::OnStateChanged);
  gameObject().SetActive(false);
}

void FirstRunHint::OnStart() {
  if (!joystick)
    if (Game* g = game(); g && g->menuGame) joystick = g->menuGame->joystick;
  if (joystick) joystick->onJoystickUpdated().Add(this, &FirstRunHint::OnSteer);
}

void FirstRunHint::OnStateChanged(Game::States state) {
  DataManager* data = dataManager();
  const bool show = state == Game::States::Playing && data && !data->HasSteered();
  gameObject().SetActive(show);
  if (show) transform().SetLocalScale(Vec3(1));
}

void FirstRunHint::OnSteer(Vec2 direction, InputArea::State state) {
  DataManager* data = dataManager();
  if (state == InputArea::State::Ended || direction == Vec2(0) || !data || data->HasSteered())
    return;
  // Set before the fade starts, so further stick updates return at the check above and cannot
  // start a second shrink.
  data->SetSteered();
  // Shrinks away in real time: the first steer may come while the game is frozen.
  Ref<FirstRunHint> self(this);
  Tweens::Scale(transform(), 0.0f, FADE_TIME).SetUpdate(true).OnComplete([self] {
    if (self) self->gameObject().SetActive(false);
  });
}
