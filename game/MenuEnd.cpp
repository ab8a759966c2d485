/*
 * Sends the player home from either end screen. AMenuEnd wires the click and each subclass only
 * says which button it is, so both screens leave by the same path.
 */
#include "game/MenuEnd.h"

#include "game/Game.h"
#include "runtime/ui/Button.h"

REGISTER_COMPONENT(MenuLose, 0);
REGISTER_COMPONENT(MenuWin, 0);

void MenuLose::Describe(Fields& f) {
  f("bRetry", bRetry);
}
void MenuWin::Describe(Fields& f) {
  f("bNext", bNext);
}

Button* MenuLose::button() const {
  return bRetry.Get();
}
Button* MenuWin::button() const {
  return bNext.Get();
}

void AMenuEnd::OnStart() {
  // Asked for in OnStart through the virtual button(); a screen with no button set gets no
  // listener.
  if (Button* b = button()) b->onClick.AddListener(this, &AMenuEnd::OnClick);
}

void AMenuEnd::OnClick() {
  Game::SetStateAfterInterstitial(Game::States::Home);
}
