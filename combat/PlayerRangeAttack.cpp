/*
 * Fades a ring with one timer that rises while the last list received held targets and falls
 * otherwise; its share of timeFullVisible blends the two colours saved at start.
 */
#include "combat/PlayerRangeAttack.h"

#include "runtime/core/Time.h"
#include "runtime/render/ShapeRenderer.h"

REGISTER_COMPONENT(PlayerRangeAttack, 0);

void PlayerRangeAttack::Describe(Fields& f) {
  f.Required("sprite", sprite);
  f.Range("timeFullVisible", timeFullVisible, 0.001, 3600);
}

void PlayerRangeAttack::OnStart() {
  ShapeRenderer* s = sprite.Get();
  if (!s) return;
  _baseColor = s->color;
  s->color.a = 0;
  _noColor = s->color;
  _timer = 0;
}

void PlayerRangeAttack::OnUpdate() {
  const float dt = Time::deltaTime();
  // The timer runs both ways, so a change midway turns the fade back from the current shade: 0.3
  // of 0.6 seconds is half blended.
  _timer = mathf::Clamp(_timer + (_isInRange ? dt : -dt), 0, timeFullVisible);
  if (ShapeRenderer* s = sprite.Get())
    s->color =
        Color::Lerp(_noColor, _baseColor, timeFullVisible > 0 ? _timer / timeFullVisible : 1);
}

void PlayerRangeAttack::ReceiveTargets(DamagableList* damagables) {
  _isInRange = damagables && !damagables->empty();
}
