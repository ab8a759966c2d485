// Small components and helpers shared by the combat tests.
#pragma once

#include <memory>
#include <string>

#include "combat/Effect.h"
#include "combat/Entity.h"
#include "runtime/core/Template.h"

/// An entity that counts its deaths.
class CountingEntity : public Entity {
  COMPONENT(CountingEntity)

 public:
  int deaths = 0;
  void Die() override { ++deaths; }
};

/// An effect that counts the calls AddEffect makes.
class ProbeEffect : public Effect {
  COMPONENT(ProbeEffect)

 public:
  int inits = 0;
  int refreshes = 0;
  void Init(Entity* fromEntity, Entity* to) override {
    Effect::Init(fromEntity, to);
    ++inits;
  }
  void Refresh() override { ++refreshes; }
};

/// A template whose root carries a ProbeEffect named `name` at `level`.
std::unique_ptr<Template> EffectTemplate(const std::string& name, int level);
