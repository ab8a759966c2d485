// Base stats tables: the map built from rows, curves read at the clamped level or wave, health
// moved by the change of the maximum, rows shared between enemies of one kind.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CombatTestKit.h"
#include "combat/StatsManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

namespace {

// Builds base stats tables and checks what the manager makes of them on counting entities. A row
// pairs a modifier, whose value starts at 0, with a curve; the manager lists the row's modifier in
// a ship's stat map and writes the curve's value into it at the current level or wave. For the
// player these are two calls, SetBaseStats and then UpdateBaseStats, while the enemy overload does
// both in one. Ship and level reach the manager through static hooks, which the fixture sets for
// each test.
StatsValues Row(StatType type, Modifier::Type kind, int weight, Curve curve) {
  StatsValues row;
  row.type = type;
  row.modifier.type = kind;
  row.modifier.weight = weight;
  row.scaleCurve = std::move(curve);
  return row;
}

/// value = a + b × level over the whole 0..1000 range.
Curve Line(float a, float b) {
  // The end point is chosen so that the slope is b: Line(100, 10) gives 120 at 2.
  return Curve::Linear(0, a, 1000, a + 1000 * b);
}

class StatsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = rt.scene().CreateGameObject("Stats")->AddComponent<StatsManager>();
    ship = MakeShip("Player");
    // The hooks are asked at each call, so a test moves the player to another level just by
    // changing `level`.
    StatsManager::playerShip = [this] { return ship; };
    StatsManager::playerLevel = [this] { return level; };
  }
  CountingEntity* MakeShip(const char* name) {
    return rt.scene().CreateGameObject(name)->AddComponent<CountingEntity>();
  }
  // Owns the scene and so the objects behind the two pointers below.
  Runtime rt;
  StatsManager* manager = nullptr;
  CountingEntity* ship = nullptr;
  int level = 1;
};

TEST_F(StatsManagerTest, IsTheSingletonInstance) {
  EXPECT_EQ(StatsManager::Instance(), manager);
}

TEST_F(StatsManagerTest, PlayerHealthFollowsTheLevelAndHealthMovesByTheChangeOfMaximum) {
  manager->playerStats.push_back(Row(StatType::Health, Modifier::Type::Add, 0, Line(100, 10)));
  // SetBaseStats must come first: it puts the rows into the ship's map, and UpdateBaseStats then
  // fills in their values.
  manager->SetBaseStats();
  manager->UpdateBaseStats();
  // Level 1 reads the curve at 0, so the maximum is 100; health rises from 0 with it.
  EXPECT_FLOAT_EQ(ship->maxHealth, 100);
  EXPECT_FLOAT_EQ(ship->health(), 100);

  ship->Damage(20);
  // Level 3 reads the curve at 2: 100 + 2 * 10 = 120. The maximum grows by 20 and health goes from
  // 80 to 100, so the damage taken stays at 20.
  level = 3;
  manager->UpdateBaseStats();
  EXPECT_FLOAT_EQ(static_cast<float>(manager->playerStats[0].modifier.value), 120);
  EXPECT_FLOAT_EQ(ship->maxHealth, 120);
  EXPECT_FLOAT_EQ(ship->health(), 100);

  level = 1;  // down again: health drops by the same 20
  manager->UpdateBaseStats();
  EXPECT_FLOAT_EQ(ship->maxHealth, 100);
  EXPECT_FLOAT_EQ(ship->health(), 80);
}

TEST_F(StatsManagerTest, SetBaseStatsAloneDoesNotScale) {
  manager->playerStats.push_back(Row(StatType::Health, Modifier::Type::Add, 0, Line(100, 10)));
  // A maximum the curve would not give at this level, so any scaling would show.
  ship->maxHealth = 50;
  manager->SetBaseStats();
  EXPECT_FLOAT_EQ(ship->maxHealth, 50);
  EXPECT_DOUBLE_EQ(manager->playerStats[0].modifier.value, 0);
}

TEST_F(StatsManagerTest, SetBaseStatsReplacesTheMapWithThirteenStats) {
  manager->playerStats.push_back(Row(StatType::Damages, Modifier::Type::Per, 0, Line(0.5f, 0)));
  Modifier upgrade;
  upgrade.type = Modifier::Type::Add;
  upgrade.value = 7;
  // This second holder keeps the old map alive after the ship has been given a new one.
  std::shared_ptr<StatMap> old = ship->statModifiers;
  (*old)[StatType::Damages].Add(upgrade);

  manager->SetBaseStats();
  manager->UpdateBaseStats();
  ASSERT_NE(ship->statModifiers, old);
  ASSERT_EQ(ship->statModifiers->size(), static_cast<size_t>(STAT_TYPE_COUNT));
  for (int i = 0; i < STAT_TYPE_COUNT; ++i)
    EXPECT_EQ(ship->statModifiers->count(static_cast<StatType>(i)), 1u) << i;
  // Only the row is left: 10 * 1.5 = 15. With the upgrade it would be more.
  EXPECT_DOUBLE_EQ(ship->statModifiers->at(StatType::Damages).Apply(10), 15)
      << "the upgrade added to the old map is gone";
  // A stat without a row still has an entry, an empty one that returns the base unchanged.
  EXPECT_DOUBLE_EQ(ship->statModifiers->at(StatType::Crits).Apply(0.02), 0.02);
  EXPECT_DOUBLE_EQ(old->at(StatType::Damages).Apply(10), 17) << "a holder of the old map keeps it";
}

TEST_F(StatsManagerTest, TwoRowsOfOneStatAreOrderedByWeight) {
  // Authored heavier first: the Add must still run before the Per.
  manager->playerStats.push_back(Row(StatType::Health, Modifier::Type::Per, 1, Line(0.5f, 0)));
  // Rows go in before SetBaseStats, because the map keeps pointers to the modifiers inside this
  // vector, and growing it later could move them.
  manager->playerStats.push_back(Row(StatType::Health, Modifier::Type::Add, 0, Line(10, 0)));
  manager->SetBaseStats();
  manager->UpdateBaseStats();
  const StatModifier& health = ship->statModifiers->at(StatType::Health);
  EXPECT_EQ(health.modifiers(), (std::vector<Modifier*>{&manager->playerStats[1].modifier,
                                                        &manager->playerStats[0].modifier}));
  // (0 + 10) * 1.5 = 15; in authored order it would be 0 * 1.5 + 10 = 10.
  EXPECT_FLOAT_EQ(ship->maxHealth, 15);
}

struct ClampCase {
  std::string name;
  bool player;
  int progress;  // the player's level, or the wave number
  // The input the curve should be read at, which is also the expected maximum, since the test's
  // curve returns its input.
  float curveInput;
};

class StatsCurveInput : public StatsManagerTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(StatsCurveInput, ReadsTheCurveAtTheClampedLevelOrWave) {
  const ClampCase& c = GetParam();
  // Line(0, 1) gives back its input, so the resulting maximum shows where the curve was read.
  StatsValues row = Row(StatType::Health, Modifier::Type::Add, 0, Line(0, 1));
  if (c.player) {
    manager->playerStats.push_back(row);
    level = c.progress;
    manager->SetBaseStats();
    manager->UpdateBaseStats();
  } else {
    manager->ennemisStats.push_back({TypeEnemy::C, {row}});
    // The enemy overload takes the wave directly and needs no separate update.
    manager->SetBaseStats(*ship, TypeEnemy::C, c.progress);
  }
  EXPECT_FLOAT_EQ(ship->maxHealth, c.curveInput);
}

// The player's input is level - 1 and the enemy's is the wave itself, both held to 0..100. Level
// 101 reads 100 and level 150 stops there too; level 0 would give -1 and reads 0, as does wave -4.
INSTANTIATE_TEST_SUITE_P(Cases, StatsCurveInput,
                         ::testing::Values(ClampCase{"PlayerLevelOne", true, 1, 0},
                                           ClampCase{"PlayerLevelSixty", true, 60, 59},
                                           ClampCase{"PlayerLevel101", true, 101, 100},
                                           ClampCase{"PlayerLevel150", true, 150, 100},
                                           ClampCase{"PlayerLevelZero", true, 0, 0},
                                           ClampCase{"FirstWave", false, 1, 1},
                                           ClampCase{"Wave100", false, 100, 100},
                                           ClampCase{"Wave150", false, 150, 100},
                                           ClampCase{"NegativeWave", false, -4, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StatsManagerTest, EnemiesOfOneKindShareRowsButKeepTheirOwnMaximum) {
  // The two kinds list their rows in opposite order, so a lookup by position instead of by stat
  // type would fail.
  manager->ennemisStats.push_back({TypeEnemy::B,
                                   {Row(StatType::Damages, Modifier::Type::Mul, 0, Line(5, 0)),
                                    Row(StatType::Health, Modifier::Type::Add, 0, Line(100, 10))}});
  manager->ennemisStats.push_back(
      {TypeEnemy::A,
       {Row(StatType::Health, Modifier::Type::Add, 0, Line(50, 1)),
        Row(StatType::Damages, Modifier::Type::Per, 0, Line(0, 0.1f))}});
  CountingEntity* first = MakeShip("First");
  CountingEntity* second = MakeShip("Second");
  CountingEntity* other = MakeShip("OtherKind");

  manager->SetBaseStats(*first, TypeEnemy::A, 1);
  manager->SetBaseStats(*other, TypeEnemy::B, 1);
  EXPECT_FLOAT_EQ(first->maxHealth, 51);
  // At wave 1 the Per value is 0.1: 10 * 1.1 = 11. The tolerance is there because the curve works
  // in floats.
  EXPECT_NEAR(first->statModifiers->at(StatType::Damages).Apply(10), 11, 1e-6);

  // Scaling for wave 3 rewrites the rows that the first enemy's map points to as well. Its damage
  // bonus therefore moves to 0.3, giving 10 * 1.3 = 13, while its maximum was stored on the ship
  // itself and stays at 51.
  manager->SetBaseStats(*second, TypeEnemy::A, 3);
  EXPECT_FLOAT_EQ(second->maxHealth, 53);
  EXPECT_FLOAT_EQ(second->health(), 53);
  EXPECT_FLOAT_EQ(first->maxHealth, 51) << "the older enemy keeps its wave-1 maximum";
  for (CountingEntity* e : {first, second})
    EXPECT_NEAR(e->statModifiers->at(StatType::Damages).Apply(10), 13, 1e-6) << e->name();
  EXPECT_NE(first->statModifiers, second->statModifiers) << "one map each, shared rows";
  // The lists hold pointers, so equal lists mean the very same modifier objects.
  EXPECT_EQ(first->statModifiers->at(StatType::Health).modifiers(),
            second->statModifiers->at(StatType::Health).modifiers());
  EXPECT_DOUBLE_EQ(other->statModifiers->at(StatType::Damages).Apply(10), 50)
      << "another kind's rows are untouched";
  EXPECT_FLOAT_EQ(other->maxHealth, 110);
}

TEST_F(StatsManagerTest, MapsMadeReadyAheadServeNewEnemiesWithOnlyTheirOwnRows) {
  manager->ennemisStats.push_back(
      {TypeEnemy::A, {Row(StatType::Health, Modifier::Type::Add, 0, Line(50, 1))}});
  // Prepares maps before any enemy exists; the enemies below must not end up sharing one.
  manager->ReserveMaps(2);
  manager->ReserveMaps(2);  // already there: nothing more
  CountingEntity* first = MakeShip("First");
  CountingEntity* second = MakeShip("Second");
  manager->SetBaseStats(*first, TypeEnemy::A, 1);
  manager->SetBaseStats(*second, TypeEnemy::A, 1);

  EXPECT_NE(first->statModifiers, second->statModifiers) << "one map each";
  for (CountingEntity* e : {first, second}) {
    ASSERT_EQ(e->statModifiers->size(), static_cast<size_t>(STAT_TYPE_COUNT)) << e->name();
    // Exactly one entry: a prepared map must not carry rows from an earlier use or receive its own
    // twice.
    EXPECT_EQ(e->statModifiers->at(StatType::Health).modifiers().size(), 1u) << e->name();
    EXPECT_TRUE(e->statModifiers->at(StatType::Damages).modifiers().empty()) << e->name();
    EXPECT_GE(e->statModifiers->at(StatType::Damages).modifiers().capacity(), 1u)
        << "room made ahead for a later modifier";
    EXPECT_FLOAT_EQ(e->maxHealth, 51) << e->name();
  }
}

TEST_F(StatsManagerTest, FirstEntryOfAKindIsUsed) {
  manager->ennemisStats.push_back(
      {TypeEnemy::D, {Row(StatType::Health, Modifier::Type::Add, 0, Line(10, 0))}});
  manager->ennemisStats.push_back(
      {TypeEnemy::D, {Row(StatType::Health, Modifier::Type::Add, 0, Line(99, 0))}});
  // Two entries of one kind are not merged: a sum would give 109 and the later entry alone 99.
  manager->SetBaseStats(*ship, TypeEnemy::D, 1);
  EXPECT_FLOAT_EQ(ship->maxHealth, 10);
}

TEST_F(StatsManagerTest, MissingEnemyKindIsLoggedAndLeavesTheShipAsItIs) {
  std::shared_ptr<StatMap> before = ship->statModifiers;
  ship->maxHealth = 40;
  // Created after the setup, so only warnings from the call below are counted.
  LogCapture log;
  manager->SetBaseStats(*ship, TypeEnemy::B, 2);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(ship->statModifiers, before);
  EXPECT_FLOAT_EQ(ship->maxHealth, 40);
}

TEST_F(StatsManagerTest, PlayerCallsWithoutHooksAreLoggedAndSkipped) {
  manager->playerStats.push_back(Row(StatType::Health, Modifier::Type::Add, 0, Line(100, 0)));
  std::shared_ptr<StatMap> before = ship->statModifiers;
  StatsManager::playerShip = [] { return static_cast<Entity*>(nullptr); };
  // An empty hook is a different case from one that returns null; both have to be survived.
  StatsManager::playerLevel = nullptr;
  LogCapture log;
  manager->SetBaseStats();
  manager->UpdateBaseStats();
  StatsManager::playerShip = [this] { return ship; };
  manager->UpdateBaseStats();
  // One warning a call: SetBaseStats and the first UpdateBaseStats find no ship, and the last
  // UpdateBaseStats has a ship but no level hook.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
  EXPECT_EQ(ship->statModifiers, before);
  // The ship keeps its initial maximum of 0, as no call got as far as scaling it.
  EXPECT_FLOAT_EQ(ship->maxHealth, 0);
}

TEST_F(StatsManagerTest, TablesLoadFromATemplate) {
  auto t = Template::FromJson(nlohmann::json::parse(R"({
    "name": "Stats",
    "components": [ { "type": "StatsManager",
      "playerStats": [ { "type": "Health", "modifier": { "weight": 0, "type": "Add", "value": 0 },
                         "scaleCurve": [[0, 100], [100, 1100]] } ],
      "ennemisStats": [ { "typeEnemy": "C", "stats": [
        { "type": 2, "modifier": { "weight": 3, "type": "Per" }, "scaleCurve": [[0, 0.5]] } ] } ]
    } ] })"),
                              "Stats");
  auto* loaded = t->Instantiate(rt.scene())->GetComponent<StatsManager>();
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->playerStats.size(), 1u);
  EXPECT_EQ(loaded->playerStats[0].type, StatType::Health);
  // The curve runs from 100 at 0 to 1100 at 100, a slope of 10, so it reads 120 at 2.
  EXPECT_FLOAT_EQ(loaded->playerStats[0].scaleCurve.Evaluate(2), 120);
  ASSERT_EQ(loaded->ennemisStats.size(), 1u);
  EXPECT_EQ(loaded->ennemisStats[0].typeEnemy, TypeEnemy::C);
  const StatsValues& row = loaded->ennemisStats[0].stats.at(0);
  // The row was written with the number 2 instead of a name.
  EXPECT_EQ(row.type, StatType::Damages);
  EXPECT_EQ(row.modifier.weight, 3);
  EXPECT_EQ(row.modifier.type, Modifier::Type::Per);
}

TEST(StatsManagerHooks, EveryNewRuntimeStartsWithoutPlayerHooks) {
  {
    // The inner scope ends this runtime before the next one starts. The hooks are static and would
    // otherwise outlive it and whatever they captured.
    Runtime first;
    StatsManager::playerShip = [] { return static_cast<Entity*>(nullptr); };
    StatsManager::playerLevel = [] { return 4; };
  }
  Runtime second;
  EXPECT_FALSE(StatsManager::playerShip);
  EXPECT_FALSE(StatsManager::playerLevel);
}

}  // namespace
