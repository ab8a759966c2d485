// Damageable entities: damage and a single death, capped heals, percent, the enable step,
// passive regeneration on the timer chain, and effects refreshed or replaced by level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CombatTestKit.h"
#include "foundation/TimerManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/SphereCollider.h"

namespace {

// Every test gets its own Runtime and scene, so timers, entities and frame-driven state start
// afresh.
class EntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Passive regeneration runs on timers, so the manager has to exist before the first frame
    // starts the entities.
    timers = rt.scene().CreateGameObject("Timers")->AddComponent<TimerManager>();
  }
  /// An entity at `health` of `max`, with no stat rows.
  CountingEntity* MakeEntity(float max, float health, const char* name = "Ship") {
    // The maximum and the health are set after AddComponent, whose enable step fills health from
    // the maximum. SetHealth does not cap its value, so cases can begin at -10 or at 120 of 100.
    auto* e = rt.scene().CreateGameObject(name)->AddComponent<CountingEntity>();
    e->maxHealth = max;
    e->SetHealth(health);
    return e;
  }
  /// Gives `e` a HealthRegen stat holding `regen` (owned by the test).
  void GiveRegen(Entity& e, Modifier& regen) {
    (*e.statModifiers)[StatType::HealthRegen].Add(regen);
  }
  // At the default step of 0.25 s, 20 frames make exactly the 5 s between two regeneration ticks.
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) rt.Tick(dt);
  }
  Runtime rt;
  TimerManager* timers = nullptr;
};

// ---- Damage and death ---------------------------------------------------------------------

struct DamageCase {
  std::string name;
  float health;
  std::vector<float> hits;
  // The health left by the killing hit; later hits do not lower it further.
  float expectedHealth;
  int expectedDeaths;
};

class EntityDamage : public EntityTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(EntityDamage, DiesOnceOnTheHitThatTakesHealthToZeroOrBelow) {
  const DamageCase& c = GetParam();
  CountingEntity* e = MakeEntity(100, c.health);
  for (float hit : c.hits) e->Damage(hit);
  EXPECT_FLOAT_EQ(e->health(), c.expectedHealth);
  EXPECT_EQ(e->deaths, c.expectedDeaths);
}

// In "OverkillThenMore" the first hit gives 20 - 30 = -10 and one death, and the 5 is then
// ignored. "AlreadyDead" starts at 0, so its hit changes nothing and no death is counted.
INSTANTIATE_TEST_SUITE_P(Cases, EntityDamage,
                         ::testing::Values(DamageCase{"Overkill", 20, {30}, -10, 1},
                                           DamageCase{"OverkillThenMore", 20, {30, 5}, -10, 1},
                                           DamageCase{"ExactlyToZero", 20, {20}, 0, 1},
                                           DamageCase{"ToZeroThenMore", 20, {10, 10, 3}, 0, 1},
                                           DamageCase{"Survives", 20, {5, 14}, 1, 0},
                                           DamageCase{"AlreadyDead", 0, {5}, 0, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EntityTest, HealthListenersSeeTheKillingValueAndNothingAfter) {
  CountingEntity* e = MakeEntity(100, 20);
  std::vector<float> seen;
  e->sHealth.AddListener(e, [&](float v) { seen.push_back(v); });
  e->Damage(30);
  e->Damage(5);
  // The listener was added after the starting health was set, so the list holds just the value
  // from the first hit. The second is dropped without an event.
  EXPECT_EQ(seen, (std::vector<float>{-10}));
}

TEST_F(EntityTest, PlainDamagableDamageNeverChecks) {
  CountingEntity* e = MakeEntity(100, -10);
  // The qualified call bypasses Entity's own Damage and with it the check for death: -10 - 5 = -15
  // with no death counted.
  e->ADamagable::Damage(5);
  EXPECT_FLOAT_EQ(e->health(), -15);
  EXPECT_EQ(e->deaths, 0);
}

// ---- Healing ------------------------------------------------------------------------------

struct HealCase {
  std::string name;
  float health;
  float amount;
  float expectedHealth;
  // The signed change in health, not the amount asked for; it is negative when health started
  // above the maximum.
  float expectedHealed;
  // Zero when the heal leaves health as it was, even though `healTaken` still reports.
  int healthEvents;
};

class EntityHeal : public EntityTest, public ::testing::WithParamInterface<HealCase> {};

TEST_P(EntityHeal, HealsAtMostToTheMaximumAndReportsTheAmountHealed) {
  const HealCase& c = GetParam();
  CountingEntity* e = MakeEntity(100, c.health);
  int healthEvents = 0;
  std::vector<float> healed;
  e->sHealth.AddListener(e, [&](float) { ++healthEvents; });
  e->healTaken.Add(e, [&](float v) { healed.push_back(v); });
  e->Heal(c.amount);
  EXPECT_FLOAT_EQ(e->health(), c.expectedHealth);
  // One report is expected per Heal call, including a heal of 0 at full health.
  ASSERT_EQ(healed.size(), 1u);
  EXPECT_FLOAT_EQ(healed[0], c.expectedHealed);
  EXPECT_EQ(healthEvents, c.healthEvents);
}

// "Capped" goes from 90 to min(90 + 50, 100) = 100 and reports 10. "AboveMaxDropsToMax" goes from
// 120 to 100 and reports -20. "DeadStillHeals" gives -10 + 30 = 20, since healing does not ask
// whether the entity is alive.
INSTANTIATE_TEST_SUITE_P(Cases, EntityHeal,
                         ::testing::Values(HealCase{"Capped", 90, 50, 100, 10, 1},
                                           HealCase{"AtFull", 100, 5, 100, 0, 0},
                                           HealCase{"Partial", 40, 25, 65, 25, 1},
                                           HealCase{"AboveMaxDropsToMax", 120, 5, 100, -20, 1},
                                           HealCase{"DeadStillHeals", -10, 30, 20, 30, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EntityTest, PercentIsHealthOverMaximumAndMayBeNegative) {
  CountingEntity* e = MakeEntity(100, 25);
  EXPECT_FLOAT_EQ(e->percent(), 0.25f);
  e->maxHealth = 20;
  // Setting the health separately puts the entity at 20 of 20, so the hit gives (20 - 30) / 20 =
  // -0.5.
  e->SetHealth(20);
  e->Damage(30);
  EXPECT_FLOAT_EQ(e->percent(), -0.5f);
}

// ---- Creation and enable steps ------------------------------------------------------------

TEST_F(EntityTest, EnableStepSetsHealthToTheMaximum) {
  CountingEntity* e = MakeEntity(100, 30);
  // The step runs on the change from disabled to enabled, so the entity is switched off before the
  // maximum is raised.
  e->SetEnabled(false);
  e->maxHealth = 140;
  e->SetEnabled(true);
  EXPECT_FLOAT_EQ(e->health(), 140);
}

TEST_F(EntityTest, TemplateAuthoredMaximumIsTheHealthOnSpawn) {
  auto t = Template::FromJson(
      nlohmann::json::parse(
          R"({ "name": "Scout", "components": [ { "type": "CountingEntity", "maxHealth": 75 } ] })"),
      "Scout");
  GameObject* go = t->Instantiate(rt.scene());
  auto* e = go->GetComponent<CountingEntity>();
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->maxHealth, 75);
  // This holds because the template's fields are applied before the enable step copies the maximum
  // into health.
  EXPECT_FLOAT_EQ(e->health(), 75);
  // An entity without authored stats still gets an empty map, so code can look up a stat without
  // testing the pointer.
  EXPECT_NE(e->statModifiers, nullptr);
  EXPECT_TRUE(e->statModifiers->empty());
}

TEST_F(EntityTest, CreationStepFindsTheObjectsCollider) {
  GameObject* with = rt.scene().CreateGameObject("With");
  // The collider has to be there first, because the entity looks for it while it is being added;
  // no frame runs before the checks below.
  auto* sphere = with->AddComponent<SphereCollider>();
  auto* a = with->AddComponent<CountingEntity>();
  auto* b = rt.scene().CreateGameObject("Without")->AddComponent<CountingEntity>();
  EXPECT_EQ(a->coll.Get(), sphere);
  EXPECT_FALSE(b->coll);
}

// ---- Passive regeneration -----------------------------------------------------------------

struct RegenTimingCase {
  double dt;
  std::vector<uint64_t> healFrames;  // every 5 s of game time after the first frame's heal
};

class EntityRegenTiming : public EntityTest,
                          public ::testing::WithParamInterface<RegenTimingCase> {};

// At 0.25 s a period is 5 / 0.25 = 20 frames. The timer started in frame 1 already counts that
// frame, so the second heal falls on frame 20, not 21. The three steps are exact in binary and
// divide 5 evenly, so rounding cannot shift a heal by a frame.
TEST_P(EntityRegenTiming, HealsOnStartThenEveryFiveSecondsOfGameTime) {
  const RegenTimingCase& c = GetParam();
  CountingEntity* e = MakeEntity(100, 50);
  Modifier regen;
  // Regeneration is a fraction of the maximum: 0.02 × 100 heals 2 per tick.
  regen.value = 0.02;
  GiveRegen(*e, regen);
  std::vector<uint64_t> frames;
  e->healTaken.Add(e, [&](float v) {
    EXPECT_FLOAT_EQ(v, 2);
    frames.push_back(Time::frameCount());
  });
  // Two frames past the last expected heal also catch an extra one that comes slightly late.
  Frames(static_cast<int>(c.healFrames.back() + 2), c.dt);
  EXPECT_EQ(frames, c.healFrames);
  EXPECT_FLOAT_EQ(e->health(), 50 + 2.0f * static_cast<float>(c.healFrames.size()));
}

// The timer is started in the first frame's start phase and advanced in that same frame.
INSTANTIATE_TEST_SUITE_P(Steps, EntityRegenTiming,
                         ::testing::Values(RegenTimingCase{0.25, {1, 20, 40, 60}},
                                           RegenTimingCase{0.125, {1, 40, 80}},
                                           RegenTimingCase{0.3125, {1, 16, 32, 48}}));

struct ThresholdCase {
  std::string name;
  // A fraction of maximum health, kept as double because the cases differ by less than a float
  // comparison would show.
  double regen;
  bool heals;
};

class EntityRegenThreshold : public EntityTest,
                             public ::testing::WithParamInterface<ThresholdCase> {};

// The amount is compared as a double with a float 0.1, which is slightly more than a tenth, about
// 0.1000000015. An amount has to exceed that value to heal, but the timer is set again either way.
TEST_P(EntityRegenThreshold, HealsOnlyAboveTheWidenedFloatTenthAndKeepsTheChain) {
  const ThresholdCase& c = GetParam();
  CountingEntity* e = MakeEntity(100, 50);
  Modifier regen;
  regen.value = c.regen;
  GiveRegen(*e, regen);
  std::vector<float> healed;
  e->healTaken.Add(e, [&](float v) { healed.push_back(v); });
  Frames(1);
  if (c.heals) {
    ASSERT_EQ(healed.size(), 1u);
    EXPECT_FLOAT_EQ(healed[0], static_cast<float>(c.regen * 100));
  } else {
    EXPECT_TRUE(healed.empty());
    // Health must also stay put for the negative case, so a negative regeneration does no damage.
    EXPECT_FLOAT_EQ(e->health(), 50);
  }

  // A skipped tick still re-arms: a regeneration raised meanwhile heals on the next tick.
  healed.clear();
  // The stat refers to this modifier instead of holding a copy, so the new value takes effect
  // without another Add.
  regen.value = 0.05;
  // With the first frame this makes 20 × 0.25 = 5 s, just enough for one more tick, which heals
  // 0.05 × 100 = 5.
  Frames(19);
  ASSERT_EQ(healed.size(), 1u);
  EXPECT_FLOAT_EQ(healed[0], 5);
}

// With a maximum of 100, 0.00100000001 gives 0.100000001, above a double tenth but below the float
// one, so it is skipped. 0.0010000001 gives 0.10000001 and heals.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityRegenThreshold,
    ::testing::Values(ThresholdCase{"ExactlyATenth", 0.001, false},
                      ThresholdCase{"AboveDoubleTenthBelowFloatTenth", 0.00100000001, false},
                      ThresholdCase{"AboveFloatTenth", 0.0010000001, true},
                      ThresholdCase{"Zero", 0, false}, ThresholdCase{"Negative", -0.02, false},
                      ThresholdCase{"TwoPercent", 0.02, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(EntityTest, NoRegenerationWhileGameTimeIsStopped) {
  CountingEntity* e = MakeEntity(100, 50);
  Modifier regen;
  regen.value = 0.02;
  GiveRegen(*e, regen);
  int heals = 0;
  e->healTaken.Add(e, [&](float) { ++heals; });
  // Frames still run at scale 0, so the start step gives its heal, but the timer gains no time
  // over the 100 frames.
  Time::SetTimeScale(0);
  Frames(100);
  EXPECT_EQ(heals, 1) << "only the start heal";
  Time::SetTimeScale(1);
  // The timer had gained nothing, so the full 20 × 0.25 = 5 s is needed for the second heal.
  Frames(20);
  EXPECT_EQ(heals, 2);
}

// With no HealthRegen entry at all the timer is not set again. This differs from an entry of zero,
// which skips the heal but keeps the chain going.
TEST_F(EntityTest, ChainEndsWithoutARegenerationStat) {
  CountingEntity* e = MakeEntity(100, 50);
  int heals = 0;
  e->healTaken.Add(e, [&](float) { ++heals; });
  Frames(1);
  EXPECT_EQ(heals, 0);
  EXPECT_TRUE(timers->timers().empty());
}

TEST_F(EntityTest, DestroyedEntityLeavesNoRegenerationTimer) {
  CountingEntity* e = MakeEntity(100, 50);
  Modifier regen;
  regen.value = 0.02;
  GiveRegen(*e, regen);
  Frames(1);
  ASSERT_EQ(timers->timers().size(), 1u);
  Destroy(&e->gameObject());
  // The removal completes within this frame and must take the pending timer with it.
  Frames(1);
  EXPECT_TRUE(timers->timers().empty());
  // At 0.25 s per frame this is 10 s, long enough for two further ticks had the timer stayed.
  Frames(40);  // nothing left to call into the removed entity
}

// ---- Effects ------------------------------------------------------------------------------

std::vector<ProbeEffect*> EffectsUnder(GameObject& go) {
  std::vector<ProbeEffect*> out;
  for (Transform* child : go.transform().children())
    if (!child->gameObject().destroyMarked())
      if (auto* fx = child->gameObject().GetComponent<ProbeEffect>()) out.push_back(fx);
  return out;
}

// No frame is run here: the child, its map entry and its Init call must all be in place when
// AddEffect returns.
TEST_F(EntityTest, NewEffectIsAChildInitialisedWithFromAndCarrier) {
  CountingEntity* e = MakeEntity(100, 100);
  CountingEntity* source = MakeEntity(100, 100, "Source");
  auto burn = EffectTemplate("Burn", 1);
  e->AddEffect(source, burn.get());

  std::vector<ProbeEffect*> live = EffectsUnder(e->gameObject());
  ASSERT_EQ(live.size(), 1u);
  ProbeEffect* fx = live[0];
  EXPECT_EQ(e->effects.at("Burn").Get(), fx);
  EXPECT_EQ(fx->inits, 1);
  EXPECT_EQ(fx->from.Get(), source);
  EXPECT_EQ(fx->entity.Get(), e);
  EXPECT_EQ(fx->Name, "Burn");
  EXPECT_EQ(fx->level, 1);

  auto other = EffectTemplate("Heal", 1);
  e->AddEffect(nullptr, other.get());
  EXPECT_EQ(EffectsUnder(e->gameObject()).size(), 2u) << "one effect per name";
  // A null source is accepted and leaves `from` empty, so code using it has to allow for an effect
  // without a responsible entity.
  EXPECT_FALSE(e->effects.at("Heal")->from);
}

// `held` is the level already on the entity and `added` the level applied next; `refreshes` is
// true where held is at least added.
struct LevelCase {
  std::string name;
  int held;
  int added;
  bool refreshes;
};

class EntityEffectLevel : public EntityTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EntityEffectLevel, EqualOrHigherHeldLevelIsRefreshedLowerIsReplaced) {
  const LevelCase& c = GetParam();
  CountingEntity* e = MakeEntity(100, 100);
  CountingEntity* first = MakeEntity(100, 100, "First");
  CountingEntity* second = MakeEntity(100, 100, "Second");
  auto heldT = EffectTemplate("Burn", c.held);
  auto addedT = EffectTemplate("Burn", c.added);
  e->AddEffect(first, heldT.get());
  // The Ref becomes empty once the effect is destroyed, which is how the test can tell replacement
  // from refresh. The raw pointer beside it must not be dereferenced after that.
  Ref<Effect> held = e->effects.at("Burn");
  auto* heldProbe = static_cast<ProbeEffect*>(held.Get());

  e->AddEffect(second, addedT.get());
  Frames(1);  // replaced instances go at the end of the frame

  std::vector<ProbeEffect*> live = EffectsUnder(e->gameObject());
  ASSERT_EQ(live.size(), 1u);
  ProbeEffect* now = live[0];
  EXPECT_EQ(e->effects.size(), 1u);
  EXPECT_EQ(e->effects.at("Burn").Get(), now);
  if (c.refreshes) {
    ASSERT_TRUE(held);
    // The same instance surviving is the point of a refresh: Init is not run again, and source and
    // level stay those of the first application.
    EXPECT_EQ(now, heldProbe);
    EXPECT_EQ(now->refreshes, 1);
    EXPECT_EQ(now->inits, 1);
    EXPECT_EQ(now->from.Get(), first) << "a refreshed effect keeps its responsible entity";
    EXPECT_EQ(now->level, c.held);
  } else {
    EXPECT_FALSE(held) << "the lower level is destroyed";
    // The replacement is initialised from scratch and is not refreshed as well, so it takes its
    // source from the second call.
    EXPECT_EQ(now->inits, 1);
    EXPECT_EQ(now->refreshes, 0);
    EXPECT_EQ(now->from.Get(), second);
    EXPECT_EQ(now->entity.Get(), e);
    EXPECT_EQ(now->level, c.added);
  }
}

// "SameLevel" is the boundary: 1 against 1 refreshes, while 1 against 2 replaces.
INSTANTIATE_TEST_SUITE_P(Cases, EntityEffectLevel,
                         ::testing::Values(LevelCase{"HeldHigher", 2, 1, true},
                                           LevelCase{"SameLevel", 1, 1, true},
                                           LevelCase{"HeldLower", 1, 2, false},
                                           LevelCase{"FarLower", 0, 3, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EntityTest, EntryOfAnEffectDestroyedMeanwhileIsReplaced) {
  CountingEntity* e = MakeEntity(100, 100);
  auto burn = EffectTemplate("Burn", 5);
  e->AddEffect(nullptr, burn.get());
  Destroy(&e->effects.at("Burn")->gameObject());
  // After this frame the level 5 effect is gone, though its entry may still be in the map. A live
  // level 5 would refuse level 1 and merely refresh, so a dead entry must not take part in the
  // level comparison.
  Frames(1);
  auto weaker = EffectTemplate("Burn", 1);
  e->AddEffect(e, weaker.get());
  ASSERT_TRUE(e->effects.at("Burn"));
  EXPECT_EQ(e->effects.at("Burn")->level, 1);
  EXPECT_EQ(static_cast<ProbeEffect*>(e->effects.at("Burn").Get())->inits, 1);
}

TEST_F(EntityTest, TemplateWithoutAnEffectIsLoggedAndSkipped) {
  CountingEntity* e = MakeEntity(100, 100);
  auto plain = Template::FromJson(nlohmann::json::parse(R"({ "name": "Plain" })"), "Plain");
  // Capturing starts just before the two calls, so the count of 2 is one warning for the template
  // without an effect and one for the null template.
  LogCapture log;
  e->AddEffect(nullptr, plain.get());
  e->AddEffect(nullptr, nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
  EXPECT_TRUE(e->effects.empty());
  // A rejected template must leave no object behind under the entity, besides adding no map entry.
  EXPECT_TRUE(e->transform().children().empty());
}

}  // namespace
