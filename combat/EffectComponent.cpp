/*
 * Creates effect components by kind name and carries out what each kind does. Triggers and actions
 * meet in the owning effect: a tick or a raised event calls Effect::Apply, which runs every
 * component of that effect on one target, so an ETick beside an EDamage deals damage over time.
 * Init has to run first, because it stores the owner through which the carrier and the responsible
 * entity are reached. Remove takes back what a kind left running or registered: timer, listener or
 * modifier.
 */
#include "combat/EffectComponent.h"

#include <map>

#include "combat/DamageHandler.h"
#include "combat/Effect.h"
#include "combat/Entity.h"
#include "combat/EventSO.h"
#include "foundation/TimerManager.h"
#include "player/Spaceship.h"

REGISTER_EFFECT_COMPONENT(ELifetime);
REGISTER_EFFECT_COMPONENT(EDamage);
REGISTER_EFFECT_COMPONENT(EHeal);
REGISTER_EFFECT_COMPONENT(EAdd);
REGISTER_EFFECT_COMPONENT(ECleanse);
REGISTER_EFFECT_COMPONENT(EModifier);
REGISTER_EFFECT_COMPONENT(ETick);
REGISTER_EFFECT_COMPONENT(EApply);
REGISTER_EFFECT_COMPONENT(EVFX);

namespace {
std::map<std::string, EffectComponent::Factory, std::less<>>& Kinds() {
  // Built on first use, so a registration running during static initialisation finds the table
  // ready whatever source file it comes from.
  static std::map<std::string, EffectComponent::Factory, std::less<>> kinds;
  return kinds;
}

/// A stat of the responsible entity applied to `base`; `base` when it is gone or lacks it.
double FromStat(const Effect* effect, StatType type, double base) {
  Entity* from = effect ? effect->from.Get() : nullptr;
  if (!from || !from->statModifiers) return base;
  // Looked up with find, because operator[] would add an entry to the entity's stats on a mere
  // read.
  auto it = from->statModifiers->find(type);
  return it == from->statModifiers->end() ? base : it->second.Apply(base);
}
}  // namespace

std::unique_ptr<EffectComponent> EffectComponent::Create(std::string_view kind) {
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? nullptr : std::unique_ptr<EffectComponent>(it->second());
}

void EffectComponent::Register(const char* kind, Factory make) {
  Kinds()[kind] = make;
}

std::string EffectComponent::KindNames() {
  std::string names;
  for (auto& [name, make] : Kinds()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// ---- ELifetime ---------------------------------------------------------------------------------

void ELifetime::Describe(Fields& f) {
  f.Range("time", time, -3600, 3600);
  f("refreshable", refreshable);
}

void ELifetime::Init(Effect* owner) {
  EffectComponent::Init(owner);
  // The base of 0 makes the stat a pure bonus: time 3 with a stat yielding 1.5 lasts 4.5 s, and 3
  // s without the stat. A sum of 0 or less ends the effect within this call.
  owner->Destroy(time + static_cast<float>(FromStat(owner, StatType::EffectDuration, 0)));
}

// The old timer is stopped before the new one starts because Destroy overwrites destroyTimer,
// after which the old one could no longer be stopped through it.
void ELifetime::Refresh() {
  EffectComponent::Refresh();
  if (!refreshable || !effect) return;
  // A refresh restarts at the bare time, without the EffectDuration bonus.
  effect->StopDestroyTimer();
  effect->Destroy(time);
}

// ---- EDamage, EHeal, EAdd, ECleanse -----------------------------------------------------------

void EDamage::Describe(Fields& f) {
  f("damages", damages);
  f("type", type);
}

void EDamage::Apply(Entity* target) {
  EffectComponent::Apply(target);
  if (!effect || !target) return;
  // Read again on each Apply, so stat changes during the effect count. With damages 5, a stat
  // yielding 1.5 deals 7.5 raw damage; a missing stat or source leaves 5.
  const float multiplier = static_cast<float>(FromStat(effect, StatType::EffectDamage, 1));
  DamageHandler::Damage(effect->from.Get(), target, damages * multiplier, type);
}

void EHeal::Describe(Fields& f) {
  f("amount", amount);
}

void EHeal::Apply(Entity* target) {
  EffectComponent::Apply(target);
  if (target) target->Heal(amount);
}

void EAdd::Describe(Fields& f) {
  f.Required("effectToAdd", effectToAdd);
}

void EAdd::Apply(Entity* target) {
  EffectComponent::Apply(target);
  // The carrier, not this effect's own `from`, becomes responsible for the planted effect, so the
  // carrier's stats scale it.
  if (target && effect) target->AddEffect(effect->entity.Get(), effectToAdd);
}

void ECleanse::Describe(Fields& f) {
  f("amount", amount);
}

// ---- EModifier ---------------------------------------------------------------------------------

void EModifier::Describe(Fields& f) {
  f("type", type);
  f("modifier", modifier);
}

void EModifier::Apply(Entity* target) {
  EffectComponent::Apply(target);
  // operator[] creates the stat if the target lacks it, so the modifier is not lost.
  if (target && target->statModifiers) (*target->statModifiers)[type].Add(modifier);
}

void EModifier::Remove(Entity* entity) {
  EffectComponent::Remove(entity);
  Entity* carrier = effect ? effect->entity.Get() : entity;
  if (!carrier || !carrier->statModifiers) return;
  // Looked up afresh, since the carrier's whole map may have been replaced after Apply and may
  // lack this stat.
  auto it = carrier->statModifiers->find(type);
  if (it != carrier->statModifiers->end()) it->second.Remove(modifier);
}

// ---- ETick -------------------------------------------------------------------------------------

void ETick::Describe(Fields& f) {
  // A rate of 0 would re-arm the tick inside its own completion forever.
  f.Range("rate", rate, 0.01, 3600);
}

void ETick::Init(Effect* owner) {
  EffectComponent::Init(owner);
  // With rate 1 the ticks fall at about 0.1, 1.1 and 2.1 s, so a 3 s lifetime sees three of them.
  _timer = Timer::Make(FIRST_TICK, nullptr, [this] { OnTick(); });
  TimerManager::Begin(_timer);
}

void ETick::OnTick() {
  if (!effect) return;
  effect->Apply(effect->entity.Get());
  // Applying may have ended the effect (its carrier died): no re-arm then.
  if (!_timer || !effect->entity) return;
  _timer->time = rate;
  TimerManager::Begin(_timer);
}

void ETick::Remove(Entity* entity) {
  EffectComponent::Remove(entity);
  if (_timer) TimerManager::Stop(_timer);
  // OnTick tests for this empty pointer after applying, so a removal during the tick prevents the
  // re-arm.
  _timer.reset();
}

// ---- EApply ------------------------------------------------------------------------------------

void EApply::Describe(Fields& f) {
  f("target", target);
  f.Required("eventSO", eventSO);
}

void EApply::Init(Effect* owner) {
  EffectComponent::Init(owner);
  if (eventSO) _token = eventSO->AddListener(owner, [this] { OnEvent(); });
}

void EApply::Remove(Entity* entity) {
  EffectComponent::Remove(entity);
  if (eventSO && _token) eventSO->RemoveListener(_token);
  _token = {};
}

void EApply::OnEvent() {
  if (!effect || !eventSO) return;
  if (target == Target::Self) {
    effect->Apply(effect->entity.Get());
    return;
  }
  const Damage::Entities* hit = eventSO->Data<Damage::Entities>();
  // Only the attacker is compared, not the carrier: if `from` is A, A's hit on B applies the
  // effect to B, while a hit by C is ignored.
  if (!hit || !effect->from || hit->from != effect->from) return;
  if (Entity* to = hit->to.Get()) effect->Apply(to);
}

// ---- EVFX --------------------------------------------------------------------------------------

void EVFX::Describe(Fields& f) {
  f.Required("vfxKey", vfxKey);
  f("play", play);
}

void EVFX::PlayOnEffect() {
  auto* ship = effect ? dynamic_cast<Spaceship*>(effect->entity.Get()) : nullptr;
  if (ship) ship->PlayVFX(vfxKey, effect->transform());
}

void EVFX::Init(Effect* owner) {
  EffectComponent::Init(owner);
  if (play == Play::OnInit) PlayOnEffect();
}

// The target is not used: even when another entity is hit, the visual plays at the effect's own
// transform, through the carrier.
void EVFX::Apply(Entity* target) {
  EffectComponent::Apply(target);
  if (play == Play::OnApply) PlayOnEffect();
}

void EVFX::Refresh() {
  EffectComponent::Refresh();
  if (play == Play::OnRefresh) PlayOnEffect();
}

void EVFX::Remove(Entity* entity) {
  EffectComponent::Remove(entity);
  if (play != Play::OnRemove || !effect) return;
  // The effect's own object is going: the visual goes on the ship itself.
  if (auto* ship = dynamic_cast<Spaceship*>(effect->entity.Get())) ship->PlayVFX(vfxKey);
}
