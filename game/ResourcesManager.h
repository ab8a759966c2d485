// ResourcesManager: the game's resources component, registered as RESOURCESMANAGER. It holds the
// authored lists other systems draw from (hull settings, rarities, the player's projectiles) and
// chooses and caches the map template of each level ("Maps/Map0", "Maps/Map1", ...).
#pragma once

#include <string>
#include <vector>

#include "game/AResourcesManager.h"

/// A data asset that needs preparing once before use (hull settings build their tables).
class RaritySO;

class PreparedAsset {
 public:
  virtual ~PreparedAsset() = default;
  virtual void Init() = 0;
};

class ResourcesManager : public AResourcesManager {
  COMPONENT(ResourcesManager)

 public:
  static inline const std::string PATH_MAP = "Maps/";
  /// Most map templates a game may number (the map table is sized by numberMaps).
  static constexpr int MAX_MAPS = 100;

  /// Every hull's settings, prepared in the creation step.
  std::vector<const DataAsset*> spaceshipSOs;
  /// The upgrade rarities, in order; an upgrade names its rarity by index.
  std::vector<const RaritySO*> rarities;
  /// The player's projectiles: 0 the normal shot, 1 the piercing shot.
  std::vector<const Template*> projectilesPlayer;
  /// First map index the random choice may return once the numbered maps are used up.
  int ignoreFirstMapRandom = 0;
  /// Number of map templates, numbered from 0.
  int numberMaps = 1;

  void Describe(Fields& f) override;
  /// Sizes the map table and checks that every numbered map file exists (AssetError if not).
  void OnCreate() override;

  /// The map template of the current level; the same one again while mapLast is kept.
  const Template* GetMap();
  /// The template of map `num` modulo the number of maps, loaded on first use. Throws AssetError
  /// when its file is missing or is not a template.
  const Template* _GetMap(int num);
  /// Asset path of map `num` ("Maps/Map3").
  static std::string MapPath(int num);
  const Template* mapLast() const { return _mapLast; }
  /// Keeps `map` as the current level's map (empty: the next GetMap chooses anew).
  void SetMapLast(const Template* map) { _mapLast = map; }
  /// True when the current map was drawn at random because the numbered maps are used up.
  bool mapLastRandom() const { return _mapLastRandom; }
  /// Number of the current map, from 0 (-1 before the first GetMap).
  int mapLastNumber() const { return _mapLastNumber; }
  /// Number of loads of map templates so far (each map number loads once).
  int mapLoads() const { return _mapLoads; }

 private:
  void CheckMaps() const;

  const Template* _mapLast = nullptr;
  bool _mapLastRandom = false;
  int _mapLastNumber = -1;
  std::vector<const Template*> _maps;
  int _mapLoads = 0;
};
