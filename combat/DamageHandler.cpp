#include "combat/DamageHandler.h"

#include <cmath>
#include <string>

#include "combat/CombatEvents.h"
#include "combat/Entity.h"
#include "combat/FloatingText.h"
#include "foundation/Comfort.h"
#include "game/Game.h"
#include "game/HudViews.h"
#include "game/MenuGame.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Random.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Collider.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(DamageHandler, 0);

namespace {
// The player's hit shake: short and light, so a stream of hits stays readable.
constexpr float HIT_SHAKE_TIME = 0.1f;
constexpr float HIT_SHAKE_AMPLITUDE = 2;
constexpr float HIT_SHAKE_FREQUENCY = 5;
// Floating numbers sit this high above the target and scatter up to this far past its side.
constexpr float NUMBER_HEIGHT = 2;
constexpr float NUMBER_SCATTER = 0.5f;

Spaceship* PlayerShip() {
  Player* p = VTBehaviour::player();
  return p ? p->spaceship() : nullptr;
}

double StatOr(const StatMap* stats, StatType type, double base) {
  if (!stats) return base;
  auto it = stats->find(type);
  return it == stats->end() ? base : it->second.Apply(base);
}
}  // namespace

void DamageHandler::Describe(Fields& f) {
  f("critColor", critColor);
  f("settings", settings);
  f.Required("floatingText", floatingText);
  f("hitSound", hitSound);
  f("criticalSound", criticalSound);
  f("hurtSound", hurtSound);
}

Attacker Attacker::Of(Entity* e) {
  Attacker a;
  a.entity = e;
  if (e) a.stats = e->statModifiers;
  return a;
}

void DamageHandler::Damage(Entity* from, ADamagable* to, float damages, Damage::Type type) {
  if (from) Damage(Attacker::Of(from), to, damages, type);
}

void DamageHandler::Damage(const Attacker& from, ADamagable* to, float damages, Damage::Type type) {
  DamageHandler* handler = Instance();
  if (!handler || !to) return;
  handler->Resolve(from, *to, damages, type);
}

Color DamageHandler::ColorOf(Damage::Type type) const {
  for (const Damage::Settings& s : settings)
    if (s.type == type) return s.color;
  return Color(0, 0, 0, 0);
}

void DamageHandler::Resolve(const Attacker& from, ADamagable& to, float damages,
                            Damage::Type type) {
  // 1-3. Hits that must not land: on itself, on the dead, on a dashing player.
  Entity* attacker = from.entity.Get();
  if (attacker && static_cast<ADamagable*>(attacker) == &to) return;
  if (to.health() <= 0) return;
  Spaceship* playerShip = PlayerShip();
  Player* p = player();
  if (playerShip && &to == playerShip && p && p->dashing()) return;

  // 4-5. The attacker's damage stat, then the critical roll (normal hits only).
  const StatMap* stats = from.stats.get();
  float d = static_cast<float>(StatOr(stats, StatType::Damages, damages));
  const bool critical = RollCritical(stats, type);
  if (critical) d = d * static_cast<float>(StatOr(stats, StatType::CritsDamage, 1)) + d;

  // 6. The player takes a shake and its defence.
  if (playerShip && &to == playerShip) {
    if (Cam* c = cam()) c->Shake(HIT_SHAKE_TIME, HIT_SHAKE_AMPLITUDE, HIT_SHAKE_FREQUENCY);
    d = d * static_cast<float>(StatOr(playerShip->statModifiers.get(), StatType::Defense, 1));
  }

  // 7. The player's own hits count kills and show numbers.
  const Vec3 at = to.transform().position();
  if (playerShip && attacker == playerShip) {
    PlayerAttack(to, d, critical, type);
    CombatEvents::onPlayerDealt().Invoke(d);
  } else {
    if (playerShip && &to == playerShip) CombatEvents::onPlayerTaken().Invoke(d);
    to.Damage(d);
  }
  (critical ? CombatEvents::onCriticalHit() : CombatEvents::onHit()).Invoke(at, d);
  (playerShip && &to == playerShip ? hurtSound : critical ? criticalSound : hitSound).Play();
}

bool DamageHandler::RollCritical(const StatMap* from, Damage::Type type) const {
  if (type != Damage::Type::Normal) return false;
  const double p = StatOr(from, StatType::Crits, BASE_CRIT_CHANCE);
  const float r = Random::value();
  return p > static_cast<double>(r);
}

void DamageHandler::PlayerAttack(ADamagable& to, float d, bool critical, Damage::Type type) {
  to.Damage(d);
  if (to.health() <= 0) {
    if (Game* g = game()) {
      g->SetKillCount(g->killCount() + 1);
      MenuGame* menu = g->menuGame.Get();
      if (menu && menu->killCounter) menu->killCounter->UpdateCounter(g->killCount());
    }
  }
  ShowNumber(to, d, critical, type);
}

void DamageHandler::ShowNumber(ADamagable& to, float d, bool critical, Damage::Type type) {
  // The player may turn the numbers off.
  if (!floatingText || !Comfort::Current().damageNumbers) return;
  // A number is only read off the screen: a run that never draws makes none (every hit asks).
  if (!Cam::Seen()) return;
  const Color color = ColorOf(type);
  // The numbers scatter sideways across the target, two units above it.
  float e = 0;
  if (Collider* c = to.coll.Get()) e = c->bounds().extents.x;
  const float r = CosmeticRandom::Range(e, e + NUMBER_SCATTER);
  const Transform& t = to.transform();
  const Vec3 at = t.position() + mathf::UP * NUMBER_HEIGHT - t.right() * r;
  GameObject* go = Instantiate(*floatingText, at, mathf::IDENTITY);
  FloatingText* number = go ? go->GetComponent<FloatingText>() : nullptr;
  if (!number) return;
  if (Text* label = number->tmp.Get()) {
    label->text = std::to_string(static_cast<int>(std::trunc(d)));
    label->color = critical ? critColor : color;
    label->fontSize = critical ? CRITICAL_FONT_SIZE : NORMAL_FONT_SIZE;
  }
  if (Canvas* canvas = number->canvas.Get()) canvas->SetSortingOrder(critical ? 1 : 0);
}
