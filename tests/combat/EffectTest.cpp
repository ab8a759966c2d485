// Effects: polymorphic components loaded by kind and deep-copied per instance, the lifetime with
// its EffectDuration bonus and refreshes, ticks, event-driven applications, stat modifiers, and
// the level rule of Entity::AddEffect.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "CombatScene.h"
#include "combat/Effect.h"
#include "combat/EffectComponent.h"
#include "combat/EventSO.h"
#include "combat/FloatingText.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Text.h"

namespace {

// Tests make effect templates from JSON, apply them with AddEffect and step frames or invoke the
// shared event, then read health, stats and the `effects` map.
class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before any template is built, because effects refer to this event as "@Events/Hit"
    // and the tests load the same asset to invoke it.
    kit.WriteAsset("Events/Hit", R"({ "type": "EventSO" })");
    ship = kit.MakePlayer(100);
    enemy = kit.MakeShip("Enemy", Vec3(0, 0, 10), "Enemy", 100);
    kit.Frame();
  }
  // `components` is raw JSON, the comma-separated body of the effect's inner list, whose entries
  // are chosen by "kind". The outer list holds the object's own components, chosen by "type".
  // `name` is pasted in without escaping, so it must not contain quotes or backslashes.
  const Template& EffectTemplate(const std::string& name, int level,
                                 const std::string& components) {
    return kit.MakeTemplate(R"({ "name": ")" + name + R"(", "components": [ { "type": "Effect",
        "Name": ")" + name + R"(", "level": )" +
                                std::to_string(level) + R"(, "components": [ )" + components +
                                " ] } ] }",
                            name);
  }
  // The returned reference stays good for the whole test because the deque does not move its
  // elements when it grows at the end.
  Modifier& Stat(Entity& e, StatType type, Modifier::Type kind, double value) {
    Modifier& m = mods.emplace_back();
    m.type = kind;
    m.value = value;
    (*e.statModifiers)[type].Add(m);
    return m;
  }
  /// Seconds until `name` leaves `e`'s effects (frame steps).
  double LifetimeOf(Entity& e, const std::string& name, double limit = 10) {
    double t = 0;
    while (t < limit) {
      // Either a missing key or an entry whose reference has become empty counts as gone, since a
      // destroyed effect may leave its key behind.
      auto it = e.effects.find(name);
      if (it == e.effects.end() || !it->second) return t;
      kit.Frame();
      t += CombatScene::STEP;
    }
    // An effect that outlives `limit` yields about `limit`, so the caller's comparison fails
    // instead of the loop running forever.
    return t;
  }

  CombatScene kit;
  Spaceship* ship = nullptr;
  Spaceship* enemy = nullptr;
  std::deque<Modifier> mods;
};

TEST_F(EffectTest, LifetimeTakesTheEffectDurationBonusButARefreshDoesNot) {
  // The bonus is read from the entity that applies the effect, not from its carrier: 2 + 1 = 3 s
  // on the enemy.
  Stat(*ship, StatType::EffectDuration, Modifier::Type::Add, 1);
  const Template& refreshable =
      EffectTemplate("Glow", 1, R"({ "kind": "ELifetime", "time": 2, "refreshable": true })");
  enemy->AddEffect(ship, &refreshable);
  EXPECT_NEAR(LifetimeOf(*enemy, "Glow"), 3, 0.02);

  // The first Glow has expired by now, so this creates a new instance with the full 3 s.
  enemy->AddEffect(ship, &refreshable);
  kit.Run(1);
  enemy->AddEffect(ship, &refreshable);  // refreshed: 2 s more, without the bonus
  // One second has passed and the refresh leaves two, which gives 3 in total. Adding the bonus
  // again would give 1 + 3 = 4.
  EXPECT_NEAR(LifetimeOf(*enemy, "Glow") + 1, 3, 0.02);

  const Template& fixed =
      EffectTemplate("Fixed", 1, R"({ "kind": "ELifetime", "time": 2, "refreshable": false })");
  enemy->AddEffect(ship, &fixed);
  kit.Run(1);
  enemy->AddEffect(ship, &fixed);
  kit.Run(1);
  // Added again at 2 s, when a refresh would move the end to 2 + 2 = 4 s. The total staying at 3 s
  // shows that both repeats left the timer alone.
  enemy->AddEffect(ship, &fixed);
  EXPECT_NEAR(LifetimeOf(*enemy, "Fixed") + 2, 3, 0.02);
}

TEST_F(EffectTest, TicksApplyAtPointOneThenEveryRateUntilRemoved) {
  // The source's EffectDamage raises each tick from 5 to 5 × 1.2 = 6.
  Stat(*ship, StatType::EffectDamage, Modifier::Type::Per, 0.2);
  const Template& burn = EffectTemplate(
      "Burn", 1,
      R"({ "kind": "ETick", "rate": 1 }, { "kind": "EDamage", "damages": 5, "type": "Fire" })");
  enemy->AddEffect(ship, &burn);
  std::vector<std::pair<double, float>> ticks;
  float last = enemy->health();
  // `t` starts at one step so that it equals the time reached once the frame in the loop body has
  // run.
  for (double t = CombatScene::STEP; t < 2.5; t += CombatScene::STEP) {
    kit.Frame();
    // Recording the size of the drop as well as its time exposes a double tick: two in one frame
    // would appear as 12.
    if (enemy->health() != last) ticks.emplace_back(t, last - enemy->health());
    last = enemy->health();
  }
  ASSERT_EQ(ticks.size(), 3u);
  const double at[] = {0.1, 1.1, 2.1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(ticks[i].first, at[i], 0.02);
    EXPECT_FLOAT_EQ(ticks[i].second, 6);
  }
  Destroy(&enemy->effects["Burn"]->gameObject());
  // Three ticks took 18 of the 100 health. Three more seconds would show any tick that survived
  // the removal.
  kit.Run(3);
  EXPECT_FLOAT_EQ(enemy->health(), 82) << "no tick after removal";
}

TEST_F(EffectTest, AnEffectRemovedBeforeItsFirstTickNeverTicks) {
  const Template& burn = EffectTemplate(
      "Burn", 1, R"({ "kind": "ETick", "rate": 1 }, { "kind": "EDamage", "damages": 5 })");
  enemy->AddEffect(ship, &burn);
  // 0.05 s is before the first tick at 0.1 s, so the effect is removed while that tick is still
  // pending.
  kit.Run(0.05);
  Destroy(&enemy->effects["Burn"]->gameObject());
  kit.Run(2);
  EXPECT_FLOAT_EQ(enemy->health(), 100);
}

TEST_F(EffectTest, ApplyOtherHitsWhatTheResponsibleEntitysShotsHit) {
  Renderer::AddHeadless(kit.runtime(), 64, 64);  // numbers are made only where something draws
  const EventSO* hit = Assets::TryLoad<EventSO>("Events/Hit");
  const Template& poison =
      EffectTemplate("Venom", 1,
                     R"({ "kind": "EApply", "target": "Other", "eventSO": "@Events/Hit" },
         { "kind": "EDamage", "damages": 3, "type": "Poison" })");
  // The ship is both carrier and responsible entity here, so the event applies the effect when the
  // ship is the first entity in the payload.
  ship->AddEffect(ship, &poison);
  // The payload lists the attacker first and the target second. "Other" picks the target, which
  // loses 3 of its 100 health.
  hit->Invoke(Damage::Entities{ship, enemy});
  EXPECT_FLOAT_EQ(enemy->health(), 97);
  std::vector<FloatingText*> numbers;
  kit.scene().FindObjectsOfType(numbers);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->tmp->color, Color(0.4f, 1, 0.4f, 1)) << "the Poison colour";
  hit->Invoke(Damage::Entities{enemy, ship});  // an enemy's hit triggers nothing
  EXPECT_FLOAT_EQ(ship->health(), 100);
  // An int carries no entities to choose a target from, so the application is skipped and health
  // stays at 97.
  hit->Invoke(7);  // another payload type: nothing
  EXPECT_FLOAT_EQ(enemy->health(), 97);
}

TEST_F(EffectTest, ReplacingALevelOneApplyByLevelTwoLeavesOneSubscriber) {
  const EventSO* hit = Assets::TryLoad<EventSO>("Events/Hit");
  const char* parts = R"({ "kind": "EApply", "target": "Self", "eventSO": "@Events/Hit" },
                         { "kind": "EHeal", "amount": 1 })";
  const Template& one = EffectTemplate("Mend", 1, parts);
  const Template& two = EffectTemplate("Mend", 2, parts);
  ship->AddEffect(ship, &one);
  // The event asset is shared, so its count covers the subscriptions of all live effect instances.
  EXPECT_EQ(hit->action.Count(), 1u);
  ship->AddEffect(ship, &two);
  kit.Frame();  // the level-1 instance goes at the end of the frame
  // A subscription left by the replaced instance would make this 2, and one event would then heal
  // twice.
  EXPECT_EQ(hit->action.Count(), 1u);
  EXPECT_EQ(ship->effects["Mend"]->level, 2);
}

TEST_F(EffectTest, AModifierAppliedThenRemovedLeavesTheStatAsItWas) {
  Stat(*enemy, StatType::Damages, Modifier::Type::Add, 2);
  const Template& rage =
      EffectTemplate("Rage", 1,
                     R"({ "kind": "EApply", "target": "Self", "eventSO": "@Events/Hit" },
         { "kind": "EModifier", "type": "Damages", "modifier": { "type": "Per", "value": 0.5, "weight": 1 } })");
  enemy->AddEffect(enemy, &rage);
  // A "Self" application needs no entities from the payload, so a plain int triggers it.
  Assets::TryLoad<EventSO>("Events/Hit")->Invoke(3);
  // Additions come before percentages: (10 + 2) × 1.5 = 18, whereas the reverse order would give
  // 17.
  EXPECT_DOUBLE_EQ((*enemy->statModifiers)[StatType::Damages].Apply(10), 18);
  Destroy(&enemy->effects["Rage"]->gameObject());
  // Destruction completes at the end of the frame, so the stat is read after one; 10 + 2 = 12
  // shows that just the effect's own modifier was taken out.
  kit.Frame();
  EXPECT_DOUBLE_EQ((*enemy->statModifiers)[StatType::Damages].Apply(10), 12);
}

TEST_F(EffectTest, EachInstanceOwnsDeepCopiesOfTheTemplatesComponents) {
  const Template& t = EffectTemplate("Copy", 1, R"({ "kind": "EHeal", "amount": 4 })");
  enemy->AddEffect(ship, &t);
  ship->AddEffect(ship, &t);
  Effect* a = enemy->effects["Copy"].Get();
  Effect* b = ship->effects["Copy"].Get();
  const Effect* proto = t.root().GetComponent<Effect>();
  ASSERT_EQ(a->components.size(), 1u);
  EXPECT_NE(a->components[0].component.get(), b->components[0].component.get());
  // Sharing with the template would be as harmful as sharing between carriers, since a change at
  // runtime would reach later instances.
  EXPECT_NE(a->components[0].component.get(), proto->components[0].component.get());
  // The cast is valid because the template's single component has the kind EHeal.
  static_cast<EHeal*>(a->components[0].component.get())->amount = 9;
  EXPECT_FLOAT_EQ(static_cast<EHeal*>(b->components[0].component.get())->amount, 4);
  // The copy's back pointer must lead to its own effect; one copied unchanged would still point at
  // the template's.
  EXPECT_EQ(a->components[0].component->effect, a);
}

TEST_F(EffectTest, EAddPlantsAnEffectOnBehalfOfTheCarrier) {
  // Mark is written first because the Spreader template refers to it by path.
  kit.WriteAsset("Effects/Mark", R"({ "name": "Mark", "components": [ { "type": "Effect",
      "Name": "Mark", "level": 1, "components": [ { "kind": "ELifetime", "time": 5 } ] } ] })");
  const Template& spreader =
      EffectTemplate("Spreader", 1,
                     R"({ "kind": "EApply", "target": "Other", "eventSO": "@Events/Hit" },
         { "kind": "EAdd", "effectToAdd": "@Effects/Mark" })");
  ship->AddEffect(ship, &spreader);
  Assets::TryLoad<EventSO>("Events/Hit")->Invoke(Damage::Entities{ship, enemy});
  // Reading with [] adds an empty entry when Mark is missing, so this must stop the test before
  // the next line dereferences it.
  ASSERT_TRUE(enemy->effects["Mark"]);
  EXPECT_EQ(enemy->effects["Mark"]->from, ship);
}

TEST_F(EffectTest, AnUnknownKindStopsLoadingWithTheFileAndPath) {
  kit.WriteAsset("Effects/Bad", R"({ "components": [ { "type": "Effect", "Name": "Bad",
      "components": [ { "kind": "ELifetime", "time": 1 }, { "kind": "EExplode" } ] } ] })");
  try {
    Assets::TryLoadTemplate("Effects/Bad");
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    std::string what = e.what();
    // The path counts from zero: the object's component 0 is the effect, and its component 1 is
    // the unknown kind. The valid ELifetime ahead of it shows that the index is that of the
    // failing entry.
    EXPECT_NE(what.find("Effects/Bad.json: at /components/0/components/1/kind"), std::string::npos)
        << what;
    EXPECT_NE(what.find("ETick"), std::string::npos) << "lists the kinds: " << what;
  }
  // A missing "kind" must also be an error, as must a known kind with a field of the wrong JSON
  // type in the next asset.
  kit.WriteAsset("Effects/NoKind", R"({ "components": [ { "type": "Effect",
      "components": [ { "time": 1 } ] } ] })");
  EXPECT_THROW(Assets::TryLoadTemplate("Effects/NoKind"), AssetError);
  kit.WriteAsset("Effects/BadField", R"({ "components": [ { "type": "Effect",
      "components": [ { "kind": "EHeal", "amount": "lots" } ] } ] })");
  EXPECT_THROW(Assets::TryLoadTemplate("Effects/BadField"), AssetError);
}

}  // namespace
