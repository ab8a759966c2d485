/*
 * Chooses the map template for the current level and caches each one loaded. Creation sizes the
 * table, checks the map files and prepares the hull assets. GetMap then turns the stored level
 * into an index, and _GetMap loads that template on first use. The choice holds until SetMapLast
 * clears it.
 */
#include "game/ResourcesManager.h"

#include <algorithm>

#include "game/DataManager.h"
#include "runtime/core/Random.h"
#include "upgrades/RaritySO.h"

REGISTER_COMPONENT(ResourcesManager, -1);

void ResourcesManager::Describe(Fields& f) {
  f("spaceshipSOs", spaceshipSOs);
  f("rarities", rarities);
  f("projectilesPlayer", projectilesPlayer);
  f.Range("ignoreFirstMapRandom", ignoreFirstMapRandom, 0, MAX_MAPS - 1);
  f.Range("numberMaps", numberMaps, 1, MAX_MAPS);
}

void ResourcesManager::OnCreate() {
  AResourcesManager::OnCreate();
  // At least one slot, so the modulo by the table's size cannot divide by zero.
  _maps.assign(static_cast<size_t>(std::clamp(numberMaps, 1, MAX_MAPS)), nullptr);
  CheckMaps();
  RESOURCESMANAGER = this;
  // The cast skips null entries and assets that need no preparing; Init is not const, hence the
  // const_cast.
  for (const DataAsset* so : spaceshipSOs)
    if (auto* prepared = dynamic_cast<PreparedAsset*>(const_cast<DataAsset*>(so))) prepared->Init();
}

std::string ResourcesManager::MapPath(int num) {
  return PATH_MAP + "Map" + std::to_string(num);
}

void ResourcesManager::CheckMaps() const {
  for (int i = 0; i < static_cast<int>(_maps.size()); ++i)
    if (!Assets::Exists(MapPath(i)))
      throw AssetError(Assets::FileOf(MapPath(i)).string() + ": missing (map " + std::to_string(i) +
                       " of the " + std::to_string(_maps.size()) +
                       " the resources manager's numberMaps counts)");
}

const Template* ResourcesManager::_GetMap(int num) {
  int count = static_cast<int>(_maps.size());
  // The second modulo brings negative numbers into range: with 5 maps, 7 gives 2 and -1 gives 4.
  int i = ((num % count) + count) % count;
  if (!_maps[i]) {
    _maps[i] = Load<Template>(MapPath(i));
    if (!_maps[i])
      throw AssetError(Assets::FileOf(MapPath(i)).string() + ": missing or not a map template");
    ++_mapLoads;
  }
  return _maps[i];
}

const Template* ResourcesManager::GetMap() {
  if (_mapLast) return _mapLast;
  DataManager* data = dataManager();
  // A stored level below the first (a damaged file: INT_MIN - 1 used to overflow) plays the
  // first level's map.
  int n =
      std::max(data ? data->GetLevel() : DataManager::DEFAULT_LEVEL, DataManager::DEFAULT_LEVEL) -
      1;
  int count = static_cast<int>(_maps.size());
  // With 5 maps, level 5 gives n = 4 and plays Map4, while level 6 gives n = 5 and draws at
  // random.
  _mapLastRandom = n >= count;
  if (_mapLastRandom) n = Random::Range(ignoreFirstMapRandom, count);
  // Wraps as _GetMap does, so the number kept is that of the template returned.
  _mapLastNumber = ((n % count) + count) % count;
  _mapLast = _GetMap(n);
  return _mapLast;
}
