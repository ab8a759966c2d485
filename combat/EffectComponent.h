// EffectComponent: the base of an effect's behaviours, and the nine kinds effects are built
// from. Each kind acts at some of the effect's four moments (Init, Apply, Refresh, Remove);
// every override runs the base operation first. Kinds register under their class name, which is
// the "kind" authored data gives.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "combat/Damage.h"
#include "combat/Modifier.h"
#include "combat/StatType.h"
#include "foundation/Action.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Object.h"

class Effect;
class Entity;
class EventSO;
class Template;
class Timer;

class EffectComponent {
 public:
  virtual ~EffectComponent() = default;
  /// Kinds are made with every effect applied (a hit, a heal), so they share the recycled
  /// blocks of scene objects instead of taking the heap each time.
  static void* operator new(std::size_t size) { return Object::operator new(size); }
  static void operator delete(void* p, std::size_t size) noexcept {
    Object::operator delete(p, size);
  }
  /// The kind's name, as authored in "kind".
  virtual const char* Kind() const = 0;
  /// Lists the authored fields.
  virtual void Describe(Fields&) {}

  /// Stores the owning effect.
  virtual void Init(Effect* owner) { effect = owner; }
  virtual void Refresh() {}
  virtual void Apply(Entity* /*target*/) {}
  virtual void Remove(Entity* /*entity*/) {}

  /// The owning effect; set by Init.
  Effect* effect = nullptr;

  /// A new, default component of the kind `kind`, or null when no kind has that name.
  static std::unique_ptr<EffectComponent> Create(std::string_view kind);
  using Factory = EffectComponent* (*)();
  /// Adds a kind to the table (REGISTER_EFFECT_COMPONENT does it).
  static void Register(const char* kind, Factory make);
  /// The registered kind names, comma-separated (for error messages).
  static std::string KindNames();
};

#define EFFECT_COMPONENT(T)           \
 public:                              \
  const char* Kind() const override { \
    return #T;                        \
  }

#define REGISTER_EFFECT_COMPONENT(T)              \
  static const bool T##_effect_kind_registered_ = \
      (EffectComponent::Register(#T, []() -> EffectComponent* { return new T(); }), true)

/// Bounds the effect's life: `time` plus the responsible entity's EffectDuration bonus; a
/// refreshable lifetime restarts at the bare `time` on refresh.
class ELifetime : public EffectComponent {
  EFFECT_COMPONENT(ELifetime)
  float time = 1;
  bool refreshable = false;
  void Describe(Fields& f) override;
  void Init(Effect* owner) override;
  void Refresh() override;
};

/// Deals `damages` × the responsible entity's EffectDamage to the target, as `type`.
class EDamage : public EffectComponent {
  EFFECT_COMPONENT(EDamage)
  float damages = 0;
  Damage::Type type = Damage::Type::Normal;
  void Describe(Fields& f) override;
  void Apply(Entity* target) override;
};

/// Heals the target by `amount`.
class EHeal : public EffectComponent {
  EFFECT_COMPONENT(EHeal)
  float amount = 0;
  void Describe(Fields& f) override;
  void Apply(Entity* target) override;
};

/// Plants `effectToAdd` on the target, on behalf of the entity carrying this effect.
class EAdd : public EffectComponent {
  EFFECT_COMPONENT(EAdd)
  const Template* effectToAdd = nullptr;
  void Describe(Fields& f) override;
  void Apply(Entity* target) override;
};

/// Carries an amount; what it should cleanse is not settled, so applying it changes nothing.
class ECleanse : public EffectComponent {
  EFFECT_COMPONENT(ECleanse)
  int amount = 0;
  void Describe(Fields& f) override;
};

/// Adds `modifier` to the target's `type` stat on every Apply; Remove takes one entry out of
/// the carrier's stat.
class EModifier : public EffectComponent {
  EFFECT_COMPONENT(EModifier)
  StatType type = StatType::Damages;
  Modifier modifier;
  void Describe(Fields& f) override;
  void Apply(Entity* target) override;
  void Remove(Entity* entity) override;
};

/// Applies the effect to its carrier 0.1 s after Init, then every `rate` seconds until removed.
class ETick : public EffectComponent {
  EFFECT_COMPONENT(ETick)
  /// Delay of the first tick, seconds.
  static constexpr float FIRST_TICK = 0.1f;
  float rate = 1;
  void Describe(Fields& f) override;
  void Init(Effect* owner) override;
  void Remove(Entity* entity) override;

 private:
  void OnTick();
  std::shared_ptr<Timer> _timer;
};

/// Applies the effect whenever `eventSO` is raised: to the carrier (Self), or to the hit target
/// of a hit by the responsible entity (Other).
class EApply : public EffectComponent {
  EFFECT_COMPONENT(EApply)
  enum class Target { Other = 0, Self = 1 };
  Target target = Target::Other;
  const EventSO* eventSO = nullptr;
  void Describe(Fields& f) override;
  void Init(Effect* owner) override;
  void Remove(Entity* entity) override;

 private:
  void OnEvent();
  ListenerToken _token;
};

/// Plays the carrier ship's visual effect `vfxKey` at the chosen moment.
class EVFX : public EffectComponent {
  EFFECT_COMPONENT(EVFX)
  enum class Play { OnInit = 0, OnApply = 1, OnRefresh = 2, OnRemove = 3 };
  std::string vfxKey;
  Play play = Play::OnInit;
  void Describe(Fields& f) override;
  void Init(Effect* owner) override;
  void Apply(Entity* target) override;
  void Refresh() override;
  void Remove(Entity* entity) override;

 private:
  void PlayOnEffect();
};

ENUM_NAMES(EApply::Target, {"Other", 0}, {"Self", 1});
ENUM_NAMES(EVFX::Play, {"OnInit", 0}, {"OnApply", 1}, {"OnRefresh", 2}, {"OnRemove", 3});
