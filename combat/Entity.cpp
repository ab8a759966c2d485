#include "combat/Entity.h"

#include "foundation/TimerManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

REGISTER_COMPONENT(Entity, 0);

void Entity::Damage(float damage) {
  if (health() <= 0) return;
  ADamagable::Damage(damage);
  if (health() <= 0) Die();
}

void Entity::AddEffect(Entity* from, const Template* effect) {
  const Effect* proto = effect ? effect->root().GetComponent<Effect>() : nullptr;
  if (!proto) {
    Log::Warning("Entity: AddEffect with a template that holds no Effect; skipped");
    return;
  }
  const std::string name = proto->Name;

  // An equal or higher level already here wins: it is refreshed and keeps its own `from`.
  auto held = effects.find(name);
  if (held != effects.end() && held->second) {
    if (held->second->level >= proto->level) {
      held->second->Refresh();
      return;
    }
    Destroy(&held->second->gameObject());
  }

  GameObject* go = effect->Instantiate(gameObject().scene(), &transform());
  Effect* instance = go ? go->GetComponent<Effect>() : nullptr;
  if (!instance) {
    Log::Error("Entity: could not instantiate effect '" + name + "'");
    effects.erase(name);
    return;
  }
  effects[name] = instance;
  instance->Init(from, this);
}

void Entity::OnStart() {
  PassiveHeal();
}

void Entity::OnDestroy() {
  if (_regenTimer) TimerManager::Stop(_regenTimer);
  _regenTimer.reset();
  ADamagable::OnDestroy();
}

void Entity::PassiveHeal() {
  if (!statModifiers) return;
  auto regen = statModifiers->find(StatType::HealthRegen);
  if (regen == statModifiers->end()) return;  // no regeneration stat: the chain ends

  const double amount = regen->second.Apply(0) * static_cast<double>(maxHealth);
  if (amount > REGEN_THRESHOLD) Heal(static_cast<float>(amount));

  // One timer per entity, re-armed each time, so a long fight's heals allocate nothing. It
  // checks this entity still exists before healing.
  if (!_regenTimer) {
    Ref<Entity> self(this);
    _regenTimer = Timer::Make(REGEN_INTERVAL, nullptr, [self] {
      if (Entity* e = self.Get()) e->PassiveHeal();
    });
  }
  _regenTimer->time = REGEN_INTERVAL;
  TimerManager::Begin(_regenTimer);
}
