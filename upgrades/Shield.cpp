/*
 * Runs a ship's shield as an object detached from the hull, copying the hull's position and scale
 * in every late update. The level counter and the visible look are kept apart: raising the level
 * hides everything, then activates one look chosen by a clamped index.
 */
#include "upgrades/Shield.h"

#include <algorithm>

#include "game/Game.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "runtime/tween/Tweens.h"

REGISTER_COMPONENT(Shield, 0);

namespace {
const Vec3 SPIN_STEP{0, -90, 0};
}

void Shield::Describe(Fields& f) {
  f.Required("shieldUpgrades", shieldUpgrades);
}

void Shield::OnCreate() {
  VTBehaviour::OnCreate();
  _level = -1;
  // The ship is looked up and the authored scale read before SetParent below, because after the
  // move the ship is no longer an ancestor.
  _ship = gameObject().GetComponentInParent<Spaceship>();
  _baseScale = transform().localScale();
  HideAll();
  if (Game* g = game()) transform().SetParent(&g->transform(), true);
  // Incremental loops continue from the angle the last one reached, so four steps of -90 make a
  // full turn.
  Tweens::LocalRotate(transform(), SPIN_STEP, SPIN_TIME)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
  Follow();
}

void Shield::OnLateUpdate() {
  if (!_ship) {
    Destroy(&gameObject());
    return;
  }
  Follow();
}

void Shield::Follow() {
  Spaceship* ship = _ship.Get();
  if (!ship) return;
  transform().SetPosition(ship->transform().position());
  transform().SetLocalScale(ship->transform().lossyScale() * _baseScale);
}

void Shield::HideAll() {
  for (Ref<GameObject>& look : shieldUpgrades)
    if (look) look->SetActive(false);
}

void Shield::SetUpgrade() {
  ++_level;
  HideAll();
  if (_level < 0 || shieldUpgrades.empty()) return;
  // The level itself keeps counting: with three looks, level 5 still shows index 2.
  const size_t shown = std::min(static_cast<size_t>(_level), shieldUpgrades.size() - 1);
  if (GameObject* look = shieldUpgrades[shown].Get()) look->SetActive(true);
}

void Shield::Remove() {
  _level = -1;
  HideAll();
}

int Shield::shownLook() const {
  for (size_t i = 0; i < shieldUpgrades.size(); ++i)
    if (shieldUpgrades[i] && shieldUpgrades[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}
