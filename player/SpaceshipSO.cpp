/*
 * Reads a hull type's data by field name and indexes its visual effects by their Name, once on
 * load, so that finding one searches a map instead of the list.
 */
#include "player/SpaceshipSO.h"

#include "combat/FXEventSO.h"
#include "runtime/core/Log.h"

REGISTER_DATA_ASSET(SpaceshipSO);

void SpaceshipSO::Describe(Fields& f) {
  f("unlockLevel", unlockLevel);
  f("maxSpeed", maxSpeed);
  f("accelerationSpeed", accelerationSpeed);
  f("acceleration", acceleration);
  f("decelerationSpeed", decelerationSpeed);
  f("deceleration", deceleration);
  f("angularSpeed", angularSpeed);
  f("destroyedShip", destroyedShip);
  f("deathSound", deathSound);
  f("VFXs", VFXs);
  f("droptable", droptable);
  f("lookaheadTime", lookaheadTime);
  f("camDistance", camDistance);
}

void SpaceshipSO::Init() {
  // Cleared first so that a repeated call drops entries no longer in VFXs; of two effects with one
  // Name, the later wins.
  VFXDic.clear();
  for (const FXEventSO* fx : VFXs)
    if (fx) VFXDic[fx->Name] = fx;
}

void SpaceshipSO::OnLoaded() {
  Init();
}

const FXEventSO* SpaceshipSO::FindVFX(const std::string& name) const {
  // A hull type nobody prepared still finds its effects.
  if (VFXDic.empty())
    for (const FXEventSO* fx : VFXs)
      if (fx) VFXDic[fx->Name] = fx;
  auto it = VFXDic.find(name);
  if (it != VFXDic.end()) return it->second;
  Log::Warning("Spaceship: " + path + " has no visual effect \"" + name + "\"");
  return nullptr;
}
