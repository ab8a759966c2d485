// StatsManager: the authored base stats of the player's ship and of each enemy kind, scaled with
// progress — the player's by level, an enemy's by the wave it spawns in.
//
// Rows are shared, not copied: SetBaseStats puts each row's Modifier into the entity's stat
// lists by address, and UpdateStats rewrites the row's value, so every entity holding the row
// follows at once (all enemies of one kind; the player's hull). Hence the row lists must not be
// resized or reloaded while entities hold their modifiers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "combat/Modifier.h"
#include "combat/StatModifier.h"
#include "combat/StatType.h"
#include "combat/TypeEnemy.h"
#include "foundation/Singleton.h"
#include "runtime/core/Curve.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Recycling.h"

class Entity;

/// One row of a table: the stat it feeds, its modifier (weight and type authored, value
/// rewritten from the curve) and the curve from a level to the modifier's value.
struct StatsValues {
  StatType type = StatType::Health;
  Modifier modifier;
  Curve scaleCurve;
  /// Serialised as type, modifier, scaleCurve.
  void Describe(Fields& f);
};

/// One enemy kind's rows.
struct BaseStatsEntities {
  TypeEnemy typeEnemy = TypeEnemy::A;
  std::vector<StatsValues> stats;
  /// Serialised as typeEnemy, stats.
  void Describe(Fields& f);
};

/// The stats of one entity (see Entity::statModifiers).
// Its nodes come from recycled storage: enemies get a fresh map each (and each wave), so the
// heap would otherwise serve every spawn.
using StatMap = std::map<StatType, StatModifier, std::less<StatType>,
                         RecyclingAllocator<std::pair<const StatType, StatModifier>>>;

class StatsManager : public Singleton<StatsManager> {
  COMPONENT(StatsManager)

 public:
  /// Highest level (or wave) the curves are read at; inputs are clamped to 0 .. MAX_LEVEL.
  static constexpr float MAX_LEVEL = 100.0f;

  /// One entry per enemy kind; the first entry of a kind is used.
  std::vector<BaseStatsEntities> ennemisStats;
  /// The player's rows.
  std::vector<StatsValues> playerStats;

  // Where the player half finds the player's current hull and the experience level. The player
  // controller installs both in its creation step (which runs before this manager's, hence
  // static); they are cleared by every new Runtime. Unset or returning none, the player calls
  // are logged and skipped.
  static inline std::function<Entity*()> playerShip;
  static inline std::function<int()> playerLevel;

  /// Sets up the player's current hull from playerStats (no scaling).
  void SetBaseStats();
  /// Rescales the player's hull to its level: curves read at level - 1 (0 at level 1).
  void UpdateBaseStats();
  /// Sets up a freshly spawned enemy of `kind` and scales it to `wave` (1 in the first wave).
  /// A kind without an entry is logged and skipped.
  void SetBaseStats(Entity& ship, TypeEnemy kind, int wave);

  /// Replaces the entity's stat map with a new one holding an empty StatModifier for each of the
  /// thirteen stats, then adds each row's modifier (by address) to its stat, in row order.
  static void SetBaseStats(Entity& entity, std::vector<StatsValues>& stats);
  /// Rewrites each row's modifier value from its curve at clamp(level, 0, MAX_LEVEL), recomputes
  /// maxHealth from the Health stat on base 0, and moves health by the change of the maximum.
  static void UpdateStats(Entity& entity, std::vector<StatsValues>& stats, float level);

  /// The first entry of `kind`, or nullptr.
  BaseStatsEntities* FindEnemyStats(TypeEnemy kind);
  /// Makes sure at least `count` maps no entity or shot holds wait in the pool, each with every
  /// stat and room for its first modifiers: a crowd climbing past its peak then takes no heap
  /// for its stats. What any map holds is unchanged.
  void ReserveMaps(size_t count);

  /// Serialised: ennemisStats, playerStats.
  void Describe(Fields& f) override;

 private:
  /// An empty map of every stat: one no entity or shot holds any more when there is one (its
  /// nodes and lists keep their storage, so a stream of spawned enemies allocates nothing).
  static std::shared_ptr<StatMap> FreshMap();

  std::vector<std::shared_ptr<StatMap>> _maps;  // every map handed out, for reuse
  size_t _nextMap = 0;
};
