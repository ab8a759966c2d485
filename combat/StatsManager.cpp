/*
 * Turns rows of modifiers and curves into an entity's live stats. SetBaseStats takes an unused map
 * from the pool, lists each row's modifier in it by address and hands it to the entity;
 * UpdateStats then writes curve values into those same modifiers and derives maximum health from
 * them. That order matters: an entity without a map gets a maximum of 0.
 */
#include "combat/StatsManager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "combat/Entity.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

REGISTER_COMPONENT(StatsManager, 0);

namespace {
// The hooks point into the previous run's player; every new Runtime starts without them.
void ResetPlayerHooks() {
  StatsManager::playerShip = nullptr;
  StatsManager::playerLevel = nullptr;
}

Entity* PlayerShip() {
  Entity* ship = StatsManager::playerShip ? StatsManager::playerShip() : nullptr;
  if (!ship) Log::Warning("StatsManager: no player ship; player stats skipped");
  return ship;
}
}  // namespace

REGISTER_RESET_HOOK(StatsManagerPlayerHooks, ResetPlayerHooks);

void StatsValues::Describe(Fields& f) {
  f("type", type);
  f("modifier", modifier);
  f("scaleCurve", scaleCurve);
}

void BaseStatsEntities::Describe(Fields& f) {
  f("typeEnemy", typeEnemy);
  f("stats", stats);
}

void StatsManager::SetBaseStats() {
  if (Entity* ship = PlayerShip()) SetBaseStats(*ship, playerStats);
}

void StatsManager::UpdateBaseStats() {
  Entity* ship = PlayerShip();
  if (!ship) return;
  if (!playerLevel) {
    Log::Warning("StatsManager: no player level; player stats not rescaled");
    return;
  }
  UpdateStats(*ship, playerStats, static_cast<float>(playerLevel() - 1));
}

void StatsManager::SetBaseStats(Entity& ship, TypeEnemy kind, int wave) {
  BaseStatsEntities* entry = FindEnemyStats(kind);
  if (!entry) {
    Log::Warning("StatsManager: no base stats for enemy kind " +
                 std::to_string(static_cast<int>(kind)) + "; enemy left as authored");
    return;
  }
  SetBaseStats(ship, entry->stats);
  UpdateStats(ship, entry->stats, static_cast<float>(wave));
}

void StatsManager::SetBaseStats(Entity& entity, std::vector<StatsValues>& stats) {
  // Another map object: whatever still holds the old one (a shot in flight) keeps the old stats.
  std::shared_ptr<StatMap> map = FreshMap();
  for (int i = 0; i < STAT_TYPE_COUNT; ++i) (*map)[static_cast<StatType>(i)];
  // By reference, since Add keeps the address of row.modifier; a copy would leave the list
  // pointing at a dead local.
  for (StatsValues& row : stats) {
    auto it = map->find(row.type);
    if (it == map->end()) {
      Log::Warning("StatsManager: row of unknown stat " +
                   std::to_string(static_cast<int>(row.type)) + "; skipped");
      continue;
    }
    it->second.Add(row.modifier);
  }
  // The entity lets go of its old map only here, so FreshMap above cannot have picked that one.
  entity.statModifiers = std::move(map);
}

// Searches once round the pool from _nextMap: with 4 maps and _nextMap 3 it tries 3, 0, 1, 2. An
// empty pool skips the loop and so the modulo by zero. The returned copy raises the count to 2,
// which bars reuse until its holders let go.
std::shared_ptr<StatMap> StatsManager::FreshMap() {
  StatsManager* self = Instance();
  if (!self) return std::make_shared<StatMap>();
  std::vector<std::shared_ptr<StatMap>>& maps = self->_maps;
  // Held by the pool alone: its entity and every shot of it are gone.
  for (size_t i = 0, n = maps.size(); i < n; ++i) {
    size_t k = (self->_nextMap + i) % n;
    if (maps[k].use_count() != 1) continue;
    self->_nextMap = (k + 1) % n;
    for (auto& [type, modifiers] : *maps[k]) modifiers.Clear();
    return maps[k];
  }
  maps.push_back(std::allocate_shared<StatMap>(RecyclingAllocator<StatMap>{}));
  return maps.back();
}

void StatsManager::ReserveMaps(size_t count) {
  size_t free = 0;
  for (const std::shared_ptr<StatMap>& map : _maps) free += map.use_count() == 1 ? 1 : 0;
  // With count 5 and 2 free, three are added; moving the local pointer in leaves each at a count
  // of 1, hence free.
  for (; free < count; ++free) {
    std::shared_ptr<StatMap> map = std::allocate_shared<StatMap>(RecyclingAllocator<StatMap>{});
    for (int i = 0; i < STAT_TYPE_COUNT; ++i) (*map)[static_cast<StatType>(i)].MakeRoom();
    _maps.push_back(std::move(map));
  }
}

// A level of 130 reads the curves at 100. The new values reach every entity listing these rows,
// but maxHealth and health are recomputed for this one alone.
void StatsManager::UpdateStats(Entity& entity, std::vector<StatsValues>& stats, float level) {
  const float input = std::clamp(level, 0.0f, MAX_LEVEL);
  for (StatsValues& row : stats)
    row.modifier.value = static_cast<double>(row.scaleCurve.Evaluate(input));

  const float previousMax = entity.maxHealth;
  double max = 0;
  if (entity.statModifiers) {
    auto health = entity.statModifiers->find(StatType::Health);
    if (health != entity.statModifiers->end()) max = health->second.Apply(0);
  }
  entity.maxHealth = static_cast<float>(max);
  // Keeps the damage taken: 60 of 100 with a new maximum of 130 sets 60 + 30 = 90.
  entity.SetHealth(entity.health() + (entity.maxHealth - previousMax));
}

BaseStatsEntities* StatsManager::FindEnemyStats(TypeEnemy kind) {
  for (BaseStatsEntities& entry : ennemisStats)
    if (entry.typeEnemy == kind) return &entry;
  return nullptr;
}

void StatsManager::Describe(Fields& f) {
  f("ennemisStats", ennemisStats);
  f("playerStats", playerStats);
}
