// Authored loot that cannot work is stopped at load, naming the file and the JSON path: a loot
// entry without its item, an experience curve at 0 for a reachable level, a pickup template
// whose collider's object has no AItem.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "LootTestKit.h"
#include "loot/ItemSO.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"

namespace {

/// The message of the AssetError loading `load` throws, or "" when it loads.
template <class F>
std::string LoadError(F load) {
  // Only AssetError is turned into text; any other exception passes through to the test, so a
  // failure of another kind is not mistaken for a load error.
  try {
    load();
  } catch (const AssetError& e) {
    return e.what();
  }
  // The callers compare with this empty text to tell that a load went through.
  return "";
}

class LootLoadingTest : public ::testing::Test {
 protected:
  LootWorld world;
};

TEST_F(LootLoadingTest, ALootEntryMustNameAnExistingItem) {
  struct Case {
    const char* table;
    const char* path;
  };
  // The three ways to lack an item are a missing key, an explicit null and a reference to an asset
  // that does not exist. The paths count array entries from 0.
  for (Case c : {Case{R"({ "guarantedDrops": [ { "amountRange": [1, 2] } ] })",
                      "/droptable/guarantedDrops/0/item"},
                 Case{R"({ "dropable": [ { "drop": { "item": null }, "weight": 1 } ] })",
                      "/droptable/dropable/0/drop/item"},
                 Case{R"({ "dropable": [ { "drop": { "item": "@Items/Nope" } } ] })",
                      "/droptable/dropable/0/drop/item"}}) {
    world.folder().Write("Ships/Bad.json",
                         std::string(R"({ "type": "SpaceshipSO", "droptable": )") + c.table + " }");
    // Every case rewrites the same file, so what was loaded in the round before must be dropped or
    // the new text would not be read.
    Assets::Clear();
    std::string error = LoadError([] { Assets::TryLoadData("Ships/Bad"); });
    EXPECT_NE(error.find("Ships/Bad.json"), std::string::npos) << error;
    // The colon closes the match, so a longer path that merely begins with the expected one does
    // not pass.
    EXPECT_NE(error.find(std::string("at ") + c.path + ":"), std::string::npos) << error;
  }
  world.folder().Write("Ships/Good.json", R"({ "type": "SpaceshipSO", "droptable": {
      "guarantedDrops": [ { "amountRange": [0, 1], "item": "@Items/Xp" } ],
      "dropable": [ { "drop": { "amountRange": [0, 0], "item": "@Items/Gem" }, "weight": 2 } ],
      "amountRange": [0, 1] } })");
  // The counterpart with valid items shows that the refusals above come from the item and not from
  // the shape of the table.
  const SpaceshipSO* good = Assets::TryLoad<SpaceshipSO>("Ships/Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->droptable.dropable.at(0).weight, 2);
  EXPECT_EQ(good->droptable.guarantedDrops.at(0).amountRange, (IntRange{0, 1}));
}

TEST_F(LootLoadingTest, AnExperienceCurveMustStayAboveZeroAtEveryReachableLevel) {
  struct Case {
    const char* curve;
    bool loads;
  };
  // Level 2 is the first level ever looked up, so a negative value at level 1 does no harm. A
  // value of 0.5 is refused as well, since thresholds are truncated and it would become 0. The
  // third curve is good at its first keys and fails only at its last.
  for (Case c : {Case{"[[2, 10], [10, 50]]", true}, Case{"[[2, 0.5], [3, 10]]", false},
                 Case{"[[2, 10], [5, 40], [6, -1]]", false}, Case{"[[1, -5], [2, 3]]", true},
                 Case{"[]", false}}) {
    Json t = Json::parse(R"({ "name": "P", "components": [
        { "type": "XPBehaviour", "xp": "@Items/Xp", "upoint": "@Items/Points" } ] })");
    // The curve goes into component 0, which is the index the expected error path names.
    t["components"][0]["xpCurve"] = Json::parse(c.curve);
    std::string error = LoadError([&] { Template::FromJson(t, "Scenes/Test.json"); });
    if (c.loads) {
      EXPECT_EQ(error, "") << c.curve;
    } else {
      EXPECT_NE(error.find("Scenes/Test.json: at /components/0/xpCurve:"), std::string::npos)
          << c.curve << ": " << error;
    }
  }
}

TEST_F(LootLoadingTest, APickupTemplateNeedsAnItemOnItsCollidersObject) {
  struct Case {
    const char* pickup;
    bool loads;
  };
  // In turn: a collider without an AItem, an AItem whose collider sits on a child, an AItem with
  // no collider at all, and both on one object. The extra child in the last case shows that
  // children as such are allowed.
  for (
      Case c :
      {Case{R"({ "components": [ { "type": "SphereCollider" } ] })", false},
       Case{R"({ "components": [ { "type": "AItem", "settings": "@Items/Odd" } ],
                          "children": [ { "name": "Hit", "components": [
                            { "type": "SphereCollider" } ] } ] })",
            false},
       Case{R"({ "components": [ { "type": "AItem", "settings": "@Items/Odd" } ] })", false},
       Case{
           R"({ "components": [ { "type": "AItem", "settings": "@Items/Odd" }, { "type": "SphereCollider" } ],
                          "children": [ { "name": "Look" } ] })",
           true}}) {
    // The two files refer to each other, the pickup through its settings and the item through its
    // prefab, so both must be written before the load begins.
    world.folder().Write("Pickups/Odd.json", c.pickup);
    world.folder().Write("Items/Odd.json",
                         R"({ "type": "CurrencySO", "Name": "Odd", "prefab": "@Pickups/Odd" })");
    Assets::Clear();
    std::string error = LoadError([] { Assets::TryLoadData("Items/Odd"); });
    if (c.loads) {
      EXPECT_EQ(error, "") << c.pickup;
    } else {
      // The fault lies in the pickup file, yet the error is expected at the item's prefab field,
      // the place where the unusable template is referred to.
      EXPECT_NE(error.find("Items/Odd.json: at /prefab:"), std::string::npos) << error;
      EXPECT_NE(error.find("AItem"), std::string::npos) << error;
    }
  }
}

}  // namespace
