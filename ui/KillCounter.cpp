/*
 * Writes the kill count and pulses it. Each update first finishes the tweens of the previous
 * pulse, then sets the text, and only a nonzero amount starts a new flash on label and icon and a
 * shake on the label.
 */
#include "ui/KillCounter.h"

#include <string>

#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(KillCounter, 0);

namespace {
constexpr float SHAKE_STRENGTH = 35;
constexpr int SHAKE_VIBRATO = 20;
constexpr float SHAKE_RANDOMNESS = 90;

template <class G>
void FlashRed(G* graphic) {
  Ref<G> ref(graphic);
  Tween::To([ref] { return ref ? ref->color : Color::White(); },
            [ref](Color c) {
              if (ref) ref->color = c;
            },
            Color::Red(), KillCounter::PULSE_TIME)
      .SetEase(Ease::Flash, 2)
      .SetTarget(graphic);
}
}  // namespace

void KillCounter::Describe(Fields& f) {
  f.Required("tKill", tKill);
  f("iKill", iKill);
}

void KillCounter::UpdateCounter(int amount) {
  Text* label = tKill.Get();
  Image* icon = iKill.Get();
  // Completed, not just stopped: FlashRed starts from the current colour, so a half-red one would
  // become the next start.
  if (icon) Tweens::Kill(icon, true);
  if (label) {
    Tweens::Kill(label, true);
    Tweens::Kill(&label->transform(), true);
  }
  if (!label) return;
  label->text = std::to_string(amount);
  if (amount == 0) return;
  if (icon) FlashRed(icon);
  FlashRed(label);
  Tweens::ShakePosition(label->transform(), PULSE_TIME, SHAKE_STRENGTH, SHAKE_VIBRATO,
                        SHAKE_RANDOMNESS, false, true)
      .SetEase(Ease::Flash, 2);
}
