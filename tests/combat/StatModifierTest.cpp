// Stats and modifiers: one modifier's rule, ordering by weight then insertion, composition,
// shared modifiers seen through every list, removal by identity.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "combat/Modifier.h"
#include "combat/StatModifier.h"
#include "combat/StatType.h"

namespace {

using Type = Modifier::Type;

// Checks how a list of modifiers turns a base value into a final one. Each modifier works on the
// running result of those before it, from low weight to high and by insertion order among equals:
// Add adds its value, Per multiplies by 1 + value, Mul multiplies by value. The lists hold
// pointers to modifiers owned elsewhere, so a changed value shows in every list, removal goes by
// address, and the owner must outlive the list's use. The closing tests cover loading modifiers
// and stat types from JSON.
struct ModifierSpec {
  int weight;
  Type type;
  double value;
};

// One row of the table below; `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct CompositionCase {
  std::string name;
  std::vector<ModifierSpec> added;  // in insertion order
  double base;
  double expected;
};

class StatComposition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(StatComposition, AppliesInWeightThenInsertionOrderOnTheRunningValue) {
  const CompositionCase& c = GetParam();
  // Sized once and never grown, because the stat keeps pointers to these elements and a
  // reallocation would leave them dangling.
  std::vector<Modifier> owned(c.added.size());
  StatModifier stat;
  for (size_t i = 0; i < c.added.size(); ++i) {
    owned[i].weight = c.added[i].weight;
    owned[i].type = c.added[i].type;
    owned[i].value = c.added[i].value;
    stat.Add(owned[i]);
  }
  EXPECT_DOUBLE_EQ(stat.Apply(c.base), c.expected);
}

// AddPerMul runs (0 + 100) * 1.1 * 2 = 220. In LowerWeightGoesFirst the Per meets the base 0
// first, 0 * 1.1 + 100 = 100, while with equal weights it comes after the Add and gives 110.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatComposition,
    ::testing::Values(
        CompositionCase{"EmptyCritBase", {}, 0.02, 0.02},
        CompositionCase{"EmptyUnitBase", {}, 1, 1},
        CompositionCase{"AddOnly", {{0, Type::Add, 100}}, 0, 100},
        CompositionCase{"AddThenPer", {{0, Type::Add, 100}, {1, Type::Per, 0.1}}, 0, 110},
        CompositionCase{
            "AddPerMul", {{0, Type::Add, 100}, {1, Type::Per, 0.1}, {2, Type::Mul, 2}}, 0, 220},
        CompositionCase{"EqualWeightGoesAfter", {{0, Type::Add, 100}, {0, Type::Per, 0.1}}, 0, 110},
        CompositionCase{
            "LowerWeightGoesFirst", {{0, Type::Add, 100}, {-1, Type::Per, 0.1}}, 0, 100},
        CompositionCase{"HeavierAddedFirstStillRunsLast",
                        {{2, Type::Mul, 2}, {0, Type::Add, 100}, {1, Type::Per, 0.1}},
                        0,
                        220},
        CompositionCase{"AddThenPerOrder", {{0, Type::Add, 10}, {1, Type::Per, 0.5}}, 0, 15},
        CompositionCase{"PerThenAddOrder", {{1, Type::Add, 10}, {0, Type::Per, 0.5}}, 0, 10},
        CompositionCase{"MulZeroLeavesOnlyLaterAdds",
                        {{0, Type::Add, 5}, {1, Type::Mul, 0}, {2, Type::Add, 3}},
                        0,
                        3},
        CompositionCase{"PerOnBase", {{0, Type::Per, 0.25}}, 8, 10},
        CompositionCase{"NegativePer", {{0, Type::Per, -0.2}}, 1, 0.8}),
    [](const auto& info) { return info.param.name; });

TEST(StatModifier, EqualWeightsKeepInsertionOrderAmongHeavierAndLighter) {
  Modifier a, b, c, d;
  a.weight = 1;
  b.weight = 0;
  c.weight = 1;
  d.weight = 2;
  StatModifier stat;
  // Added as d, a, b, c with weights 2, 1, 0, 1. The result is b, a, c, d: a stays before c
  // because it was added first.
  for (Modifier* m : {&d, &a, &b, &c}) stat.Add(*m);
  EXPECT_EQ(stat.modifiers(), (std::vector<Modifier*>{&b, &a, &c, &d}));
}

TEST(StatModifier, ValueChangeShowsInEveryListHoldingTheModifier) {
  Modifier shared;
  shared.type = Type::Per;
  shared.value = 0.5;
  Modifier flat;
  flat.value = 10;
  StatModifier first, second;
  first.Add(flat);
  first.Add(shared);  // weight 0 after the Add: 10 * 1.5
  second.Add(shared);
  EXPECT_DOUBLE_EQ(first.Apply(0), 15);
  EXPECT_DOUBLE_EQ(second.Apply(4), 6);

  // Changed in place without adding it again: the first list now gives 10 * 2 = 20, the second 4 *
  // 2 = 8.
  shared.value = 1;
  EXPECT_DOUBLE_EQ(first.Apply(0), 20);
  EXPECT_DOUBLE_EQ(second.Apply(4), 8);
}

TEST(StatModifier, RemoveTakesOneEntryOfThatVeryObject) {
  Modifier twice;
  twice.value = 5;
  Modifier lookalike = twice;  // equal fields, another object
  StatModifier stat;
  stat.Add(twice);
  // Adding the same object twice makes two entries, so its 5 counts twice.
  stat.Add(twice);
  EXPECT_DOUBLE_EQ(stat.Apply(0), 10);

  stat.Remove(lookalike);
  EXPECT_DOUBLE_EQ(stat.Apply(0), 10) << "removal is by identity, not by value";
  // Takes out a single entry; the other keeps contributing its 5.
  stat.Remove(twice);
  EXPECT_DOUBLE_EQ(stat.Apply(0), 5);
  ASSERT_EQ(stat.modifiers().size(), 1u);
  stat.Remove(twice);
  EXPECT_TRUE(stat.modifiers().empty());
  stat.Remove(twice);  // absent: nothing happens
  EXPECT_TRUE(stat.modifiers().empty());
}

TEST(StatModifier, ApplyDoesNotChangeTheList) {
  Modifier m;
  m.type = Type::Mul;
  m.value = 3;
  StatModifier stat;
  stat.Add(m);
  EXPECT_DOUBLE_EQ(stat.Apply(2), 6);
  // Same base, same answer: the running value lives in the call and is not kept between calls.
  EXPECT_DOUBLE_EQ(stat.Apply(2), 6);
}

TEST(Modifier, NewModifierIsAddZeroAtWeightZero) {
  Modifier m;
  EXPECT_EQ(m.weight, 0);
  EXPECT_EQ(m.type, Type::Add);
  EXPECT_EQ(m.value, 0);
  // A default modifier must be neutral, 7 + 0 = 7, so that one left unset changes nothing.
  EXPECT_DOUBLE_EQ(m.Apply(7), 7);
}

TEST(Modifier, LoadsFromJsonWithNamesOrNumbers) {
  for (const char* text : {R"({ "weight": -2, "type": "Per", "value": 0.25 })",
                           R"({ "weight": -2, "type": 2, "value": 0.25 })"}) {
    // A fresh modifier for each text, so the second form cannot pass on values left by the first.
    Modifier m;
    LoadContext ctx("test.json");
    FieldTraits<Modifier>::Load(nlohmann::json::parse(text), m, ctx);
    EXPECT_EQ(m.weight, -2) << text;
    EXPECT_EQ(m.type, Type::Per) << text;
    EXPECT_DOUBLE_EQ(m.value, 0.25) << text;
  }
}

TEST(StatType, NamesAndNumbersAreTheAuthoredOnes) {
  // The index of each name is its number in asset files, which may use either form. Reordering the
  // enum would change the meaning of assets that use numbers.
  const char* names[STAT_TYPE_COUNT] = {
      "Health",      "MoveSpeed",    "Damages",       "Crits",   "CritsDamage",
      "AttackSpeed", "HealthRegen",  "LifeSteal",     "Defense", "KnockBack",
      "XPwon",       "EffectDamage", "EffectDuration"};
  for (int i = 0; i < STAT_TYPE_COUNT; ++i) {
    // Both start at the zero value, which is also Health, so only the later rows show that loading
    // really wrote something.
    StatType byName{}, byNumber{};
    LoadContext ctx("test.json");
    FieldTraits<StatType>::Load(nlohmann::json(names[i]), byName, ctx);
    FieldTraits<StatType>::Load(nlohmann::json(i), byNumber, ctx);
    EXPECT_EQ(static_cast<int>(byName), i) << names[i];
    EXPECT_EQ(byNumber, byName) << names[i];
  }
}

}  // namespace
