/*
 * Passes each moment of an effect's life on to its components in authored order, and ends the
 * effect by timer or with its object. Init comes first, since it sets the carrier that Remove, the
 * timer's callback and OnDestroy look up. When the timer runs out it only unlists the effect and
 * destroys the object; undoing the components is left to OnDestroy. The traits at the end create
 * components from their kind, for loading and for copying.
 */
#include "combat/Effect.h"

#include <nlohmann/json.hpp>

#include "combat/EffectComponent.h"
#include "combat/Entity.h"
#include "foundation/TimerManager.h"
#include "runtime/core/Runtime.h"

REGISTER_COMPONENT(Effect, 0);

Effect::Effect() = default;
Effect::~Effect() = default;

void Effect::ReserveComponentLists(size_t each, size_t count) {
  VectorStore<Wrapper>::Reserve(each, count);
}

void Effect::Init(Entity* fromEntity, Entity* to) {
  from = fromEntity;
  entity = to;
  _removed = false;
  for (Wrapper& w : components)
    if (w.component) w.component->Init(this);
}

void Effect::Apply(Entity* target) {
  for (Wrapper& w : components)
    if (w.component) w.component->Apply(target);
}

void Effect::Refresh() {
  for (Wrapper& w : components)
    if (w.component) w.component->Refresh();
}

void Effect::Remove() {
  for (Wrapper& w : components)
    if (w.component) w.component->Remove(entity.Get());
}

void Effect::Destroy(float lifetime) {
  Ref<Effect> self(this);
  destroyTimer = TimerManager::Begin(lifetime, [self] {
    Effect* e = self.Get();
    if (!e) return;
    if (Entity* carrier = e->entity.Get()) {
      auto it = carrier->effects.find(e->Name);
      // AddEffect may already have stored a higher-level replacement under this name while the old
      // object waits for the end of the frame, so the entry is erased only if it still points to
      // this effect.
      if (it != carrier->effects.end() && it->second == e) carrier->effects.erase(it);
    }
    ::Destroy(&e->gameObject());
  });
}

void Effect::StopDestroyTimer() {
  if (!destroyTimer) return;
  TimerManager::Stop(destroyTimer);
  destroyTimer.reset();
}

void Effect::OnDestroy() {
  // Only an initialised effect has anything to undo (templates' prototypes never run).
  if (!_removed && entity) Remove();
  _removed = true;
  StopDestroyTimer();
  VTBehaviour::OnDestroy();
}

void Effect::Describe(Fields& f) {
  f.Required("Name", Name);
  f("level", level);
  f("components", components);
}

void FieldTraits<Effect::Wrapper>::Load(const Json& j, Effect::Wrapper& v, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("an effect component object with a \"kind\"", j);
  auto kind = j.find("kind");
  if (kind == j.end()) ctx.Fail("a \"kind\" (one of " + EffectComponent::KindNames() + ")");
  {
    LoadContext::Scope s(ctx, "kind");
    if (kind->is_string()) v.component = EffectComponent::Create(kind->get<std::string>());
    if (!v.component)
      ctx.Fail("an effect component kind (one of " + EffectComponent::KindNames() + ")", *kind);
  }
  LoadFields(*v.component, j, ctx, {"kind"});
}

void FieldTraits<Effect::Wrapper>::Copy(Effect::Wrapper& d, const Effect::Wrapper& s,
                                        CloneContext& ctx) {
  if (!s.component) {
    d.component.reset();
    return;
  }
  // Kind() has to match a registered name, or Create returns null and the next line dereferences
  // it.
  d.component = EffectComponent::Create(s.component->Kind());
  CopyFields(*d.component, *s.component, ctx);
  d.component->effect = nullptr;
}
