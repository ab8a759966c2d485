/*
 * Turns a click on the required button into a pause, provided a game exists.
 */
#include "ui/BPause.h"

#include "game/Game.h"
#include "runtime/ui/Button.h"

REGISTER_COMPONENT(BPause, 0);

void BPause::Describe(Fields& f) {
  f.Required("button", button);
}

void BPause::OnCreate() {
  UIElement::OnCreate();
  if (button) button->onClick.AddListener(this, &BPause::OnClick);
}

void BPause::OnClick() {
  if (Game* g = game()) g->Pause();
}
