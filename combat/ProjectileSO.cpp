#include "combat/ProjectileSO.h"

#include "combat/AssetCheck.h"

REGISTER_DATA_ASSET(ProjectileSO);

void ProjectileSO::Describe(Fields& f) {
  f("lifeTime", lifeTime);
  f("radius", radius);
  f("speed", speed);
  f("destroyDelay", destroyDelay);
  f("layerHit", layerHit);
  f("fxHit", fxHit);
}

void ProjectileSO::OnLoaded() {
  AssetCheck check(*this);
  check.Positive("lifeTime", lifeTime);
  check.Positive("radius", radius);
  check.Positive("speed", speed);
  if (layerHit.value == 0) check.Fail("layerHit", "at least one layer the shot can hit");
}
