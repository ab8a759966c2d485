#include "game/ResourcesManager.h"

#include "game/DataManager.h"
#include "runtime/core/Random.h"
#include "upgrades/RaritySO.h"

REGISTER_COMPONENT(ResourcesManager, -1);

void ResourcesManager::Describe(Fields& f) {
  f("spaceshipSOs", spaceshipSOs);
  f("rarities", rarities);
  f("projectilesPlayer", projectilesPlayer);
  f("ignoreFirstMapRandom", ignoreFirstMapRandom);
  f("numberMaps", numberMaps);
}

void ResourcesManager::OnCreate() {
  AResourcesManager::OnCreate();
  _maps.assign(static_cast<size_t>(std::max(numberMaps, 1)), nullptr);
  RESOURCESMANAGER = this;
  for (const DataAsset* so : spaceshipSOs)
    if (auto* prepared = dynamic_cast<PreparedAsset*>(const_cast<DataAsset*>(so))) prepared->Init();
}

const Template* ResourcesManager::_GetMap(int num) {
  int count = static_cast<int>(_maps.size());
  int i = ((num % count) + count) % count;
  if (!_maps[i]) {
    _maps[i] = Load<Template>(PATH_MAP + "Map" + std::to_string(i));
    ++_mapLoads;
  }
  return _maps[i];
}

const Template* ResourcesManager::GetMap() {
  if (_mapLast) return _mapLast;
  DataManager* data = dataManager();
  int n = (data ? data->GetLevel() : DataManager::DEFAULT_LEVEL) - 1;
  int count = static_cast<int>(_maps.size());
  _mapLastRandom = n >= count;
  if (_mapLastRandom) n = Random::Range(ignoreFirstMapRandom, count);
  _mapLastNumber = ((n % count) + count) % count;
  _mapLast = _GetMap(n);
  return _mapLast;
}
