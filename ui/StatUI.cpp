#include "ui/StatUI.h"

#include <cmath>
#include <cstdio>

#include "combat/StatModifier.h"
#include "combat/Turret.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(StatUI, 0);

namespace {

// The stat's modifiers applied to `base`; `base` itself when the ship has no entry for it.
double Apply(const Spaceship& ship, StatType type, double base) {
  if (!ship.statModifiers) return base;
  auto it = ship.statModifiers->find(type);
  return it == ship.statModifiers->end() ? base : it->second.Apply(base);
}

// The value truncated towards zero, followed by `unit`.
std::string Whole(double v, const char* unit = "") {
  std::string text = std::to_string(static_cast<long long>(std::trunc(v)));
  text.append(unit);
  return text;
}

}  // namespace

void StatUI::Describe(Fields& f) {
  // "type" names the component's class in templates, so the field goes by "statType" there.
  f("statType", type);
  f.Required("tAmount", tAmount);
}

void StatUI::UpdateUI() {
  Text* label = tAmount.Get();
  if (!label) return;
  Player* p = player();
  Spaceship* ship = p ? p->spaceship() : nullptr;
  label->text = ship ? Format(type, *ship) : std::string(1, '0');
}

std::string StatUI::Format(StatType type, const Spaceship& ship) {
  // Health, regeneration and attack speed read values that already carry their modifiers
  // (maxHealth, the turret's interval), so the modifiers are not applied to them a second time.
  switch (type) {
    case StatType::Health:
      return Whole(ship.maxHealth);
    case StatType::MoveSpeed:
      return Whole(Apply(ship, type, ship.settings ? ship.settings->maxSpeed : 0));
    case StatType::Damages:
      return Whole(Apply(ship, type, ship.damages));
    case StatType::AttackSpeed: {
      // Volleys per second of the first turret; its interval already carries the modifier.
      Turret* first = ship.turrets.empty() ? nullptr : ship.turrets.front().Get();
      float interval = first ? first->fireRate : static_cast<float>(Apply(ship, type, 1.0));
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", interval > 0 ? 1.0 / interval : 0.0);
      return text;
    }
    case StatType::HealthRegen:
      return Whole(ship.maxHealth * Apply(ship, type, 0), "/5s");
    case StatType::Defense:
      return Whole((1 - Apply(ship, type, 1)) * 100, "%");
    default:
      return "0";
  }
}
