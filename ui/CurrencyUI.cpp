/*
 * Mirrors an account's amount in a label and animates its changes. The account's handle drives
 * OnAmountChanged, which compares the new amount with _last to pick the direction. Entering the
 * Playing state zeroes the account, so the counter follows by that same route.
 */
#include "ui/CurrencyUI.h"

#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "runtime/core/Log.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(CurrencyUI, 0);

void CurrencyUI::Describe(Fields& f) {
  f.Required("currency", currency);
  f("iCurrency", iCurrency);
  f.Required("tCurrency", tCurrency);
  f("cAdd", cAdd);
  f("cRemove", cRemove);
}

void CurrencyUI::OnCreate() {
  VTBehaviour::OnCreate();
  if (!currency) {
    Log::Error("CurrencyUI: " + gameObject().name + " has no account to show");
    return;
  }
  if (Image* icon = iCurrency.Get(); icon && currency->sprite) icon->sprite = currency->sprite;
  // Set before the first update, so that call finds no difference and writes the text without a
  // flash.
  _last = currency->amount();
  OnAmountChanged(currency->amount());
  currency->handle.AddListener(this, &CurrencyUI::OnAmountChanged);
  if (Game* g = game())
    g->onStateChange().Add(this, [this](Game::States s) {
      if (s == Game::States::Playing) OnRunStarted();
    });
}

void CurrencyUI::OnRunStarted() {
  if (Text* t = tCurrency.Get()) t->text = std::to_string(0);
  // The write runs the update first, while _last still holds the old amount.
  currency->SetAmount(0);
  _last = 0;
}

void CurrencyUI::Display() {
  UIElement::Display();
  if (Image* icon = iCurrency.Get()) icon->gameObject().SetActive(true);
}

void CurrencyUI::Hide() {
  UIElement::Hide();
  if (Image* icon = iCurrency.Get()) icon->gameObject().SetActive(false);
}

void CurrencyUI::OnAmountChanged(int amount) {
  Text* label = tCurrency.Get();
  if (label) {
    label->text = std::to_string(amount);
    // Running tweens are completed, not just dropped: the bump is relative, so starting one
    // mid-move would leave the label off its resting place.
    Tweens::Kill(&label->transform(), true);
    Tweens::Kill(label, true);
  }
  if (label && amount != _last) {
    bool up = amount > _last;
    Tweens::LocalMove(label->transform(), Vec3(0, up ? BUMP : -BUMP, 0), FLASH_TIME)
        .SetRelative()
        .SetEase(Ease::Flash, 2);
    Tween::To([label] { return label->color; }, [label](Color c) { label->color = c; },
              up ? cAdd : cRemove, FLASH_TIME)
        .SetEase(Ease::Flash, 2)
        .SetTarget(label);
  }
  // Stored last because the direction above needs the old amount: 5 to 8 bumps up, 8 to 5 dips.
  _last = amount;
}
