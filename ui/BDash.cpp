#include "ui/BDash.h"

#include <algorithm>
#include <string>

#include "player/Player.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(BDash, 0);

void BDash::Describe(Fields& f) {
  f.Required("button", button);
  f("iCooldown", iCooldown);
  f("tAmount", tAmount);
}

void BDash::OnCreate() {
  VTBehaviour::OnCreate();
  if (Button* b = button.Get()) b->onClick.AddListener(this, &BDash::OnClick);
  if (Player* p = player()) p->maxDashHandle.AddListener(this, &BDash::OnMaxDashChanged);
  Hide();
}

int BDash::MaxDash() const {
  Player* p = player();
  return p ? p->maxDash() : 0;
}

void BDash::OnMaxDashChanged(int maxDash) {
  if (maxDash <= 0) {
    _amount = 0;
    _timer = COOLDOWN;
    Hide();
    return;
  }
  Display();
  // Each rise of the capacity also grants one charge at once.
  _amount = std::min(_amount + 1, maxDash);
  if (Button* b = button.Get()) b->SetInteractable(true);
  if (_amount >= MaxDash()) {
    if (Image* c = iCooldown.Get()) c->fillAmount = 0;
    _timer = COOLDOWN;
  }
  ShowAmount();
}

void BDash::OnUpdate() {
  // The keyboard and pad go through the button, so they spend charges like a tap; not while the
  // game is frozen behind a pause or a planet menu, whose panels cover the button.
  if (Input::GetButtonDown("Dash") && Time::timeScale() > 0)
    if (Button* b = button.Get()) b->Press();
  if (_amount >= MaxDash()) return;
  _timer -= Time::deltaTime();
  if (Image* c = iCooldown.Get()) c->fillAmount = std::clamp(_timer / COOLDOWN, 0.0f, 1.0f);
  if (_timer > 0) return;
  ++_amount;
  if (Button* b = button.Get()) b->SetInteractable(true);
  ShowAmount();
  _timer = COOLDOWN;
}

void BDash::OnClick() {
  Player* p = player();
  if (!p || p->dashing() || _amount <= 0) return;
  --_amount;
  p->Dash();
  if (_amount <= 0)
    if (Button* b = button.Get()) b->SetInteractable(false);
  if (_timer <= 0) _timer = COOLDOWN;
  ShowAmount();
}

void BDash::ShowAmount() {
  if (Text* t = tAmount.Get()) t->text = std::to_string(_amount);
}
