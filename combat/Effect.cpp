#include "combat/Effect.h"

#include "combat/Entity.h"

void Effect::Init(Entity* fromEntity, Entity* to) {
  from = fromEntity;
  entity = to;
}

void Effect::Describe(Fields& f) {
  f("Name", Name);
  f("level", level);
}
