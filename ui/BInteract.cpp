#include "ui/BInteract.h"

#include "planets/Interactor.h"
#include "player/Player.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "services/LocalizedText.h"

REGISTER_COMPONENT(BInteract, 0);

void BInteract::Describe(Fields& f) {
  f("bInteract", bInteract);
  f("tInteract", tInteract);
  f("interactor", interactor);
}

void BInteract::OnCreate() {
  UIElement::OnCreate();
  if (Text* label = tInteract.Get()) {
    Ref<Text> ref(label);
    Tween::To([ref] { return ref ? ref->color.a : 1.0f; },
              [ref](float a) {
                if (ref) ref->color.a = a;
              },
              1.0f, PULSE_TIME)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(label);
    Tweens::Scale(label->transform(), Vec3(LABEL_PULSE), PULSE_TIME)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
  }
  if (Button* b = bInteract.Get()) {
    Tweens::Scale(b->transform(), Vec3(BUTTON_PULSE), PULSE_TIME)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
    b->onClick.AddListener(this, &BInteract::OnClick);
  }
  MakeTextsReady();
  SetShown(false);
  if (interactor) interactor->onInteractionChanged().Add(this, &BInteract::OnInteractionChanged);
}

void BInteract::OnEnable() {
  UIElement::OnEnable();
  if (interactor && interactor->count() > 0) SetShown(true);
}

void BInteract::OnUpdate() {
  // A key press stands for a tap of the visible button; the planet menu covers the button while
  // the game is frozen, so the key does nothing then.
  if (!Input::GetButtonDown("Interact") || Time::timeScale() <= 0) return;
  if (Button* b = bInteract.Get(); b && b->gameObject().activeInHierarchy()) b->Press();
}

void BInteract::MakeTextsReady() {
  // The label and the button are first shown in play (showing them ahead would change who
  // sees a tap first); their texts take their fallback and language listener now instead.
  if (Text* label = tInteract.Get())
    if (auto* text = label->gameObject().GetComponentInChildren<LocalizedText>(true))
      text->MakeReady();
  if (Button* b = bInteract.Get())
    if (auto* text = b->gameObject().GetComponentInChildren<LocalizedText>(true)) text->MakeReady();
}

void BInteract::SetShown(bool shown) {
  if (tInteract) tInteract->gameObject().SetActive(shown);
  if (bInteract) bInteract->gameObject().SetActive(shown);
}

void BInteract::OnInteractionChanged(int count) {
  SetShown(count > 0);
}

void BInteract::OnClick() {
  Player* p = player();
  Interactor* i = p ? p->interactor.Get() : nullptr;
  if (i && i->CanInteract())
    p->Interact();
  else
    Refuse();
}

void BInteract::Refuse() {
  if (Button* b = bInteract.Get()) {
    // A shake still running ends first, so the button always comes back to its place.
    _shake.Complete();
    _shake = Tweens::ShakePosition(b->transform(), SHAKE_TIME, SHAKE_STRENGTH, SHAKE_VIBRATO,
                                   SHAKE_RANDOMNESS, false, true);
  }
  LightImpact();
}

void BInteract::LightImpact() {}
