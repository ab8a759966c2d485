#include "combat/ProjectileSO.h"

REGISTER_DATA_ASSET(ProjectileSO);

void ProjectileSO::Describe(Fields& f) {
  // A shot must move, touch and end: speed, radius and lifetime are above 0.
  f.Range("lifeTime", lifeTime, 0.001, 3600);
  f.Range("radius", radius, 0.001, 1000);
  f.Range("speed", speed, 0.001, 1e5);
  f.Range("destroyDelay", destroyDelay, -3600, 3600);
  f.Required("layerHit", layerHit);
  f("fxHit", fxHit);
}
