// Broken upgrade content stops the real program with exit code 2, naming the file and the place
// in it: a rarity index outside the rarity list, an effect upgrade short of tier entries, an
// upgrade template without an upgrade component, a behaviour template named without a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "AssetsCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class UpgradeAssets : public ::testing::Test {
 protected:
  /// Edits the JSON file `relative` of the copy.
  void Edit(const std::string& relative, const std::function<void(json&)>& edit) {
    _copy.Edit(relative, edit);
  }
  /// Runs the program on the copy and expects it to stop on `message`.
  void ExpectStop(const std::string& message) {
    ProgramResult r = _copy.Run(STARWAKE_BINARY);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  const AssetsCopy& copy() const { return _copy; }

 private:
  AssetsCopy _copy;
};

TEST_F(UpgradeAssets, TheUntouchedCatalogueRuns) {
  ProgramResult r = copy().Run(STARWAKE_BINARY);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(UpgradeAssets, ARarityIndexOutsideTheRarityListStops) {
  Edit("Upgrades/DamageUp.json", [](json& j) { j["rarity"] = 4; });
  ExpectStop(
      "Upgrades/DamageUp.json: at /rarity: expected an index into the rarity list "
      "(ResourcesManager.rarities holds 4: 0 to 3), found 4");
}

TEST_F(UpgradeAssets, AnEffectUpgradeWithFewerTierEntriesThanItsTiersStops) {
  Edit("Prefabs/Upgrades/BurningShots.json",
       [](json& j) { j["components"][0]["effectsUpgrades"].erase(2); });
  ExpectStop(
      "Upgrades/BurningShots.json: at /upgradePrefab: expected an effect upgrade with a "
      "tier entry for each of the 3 tiers (tierMax); ");
  ExpectStop("Prefabs/Upgrades/BurningShots.json has 2 in effectsUpgrades");
}

TEST_F(UpgradeAssets, AnUpgradeTemplateWithoutAnUpgradeComponentStops) {
  Edit("Upgrades/DamageUp.json", [](json& j) { j["upgradePrefab"] = "@Prefabs/Effects/Burn1"; });
  ExpectStop(
      "Upgrades/DamageUp.json: at /upgradePrefab: expected a template whose root carries "
      "an upgrade component");
}

TEST_F(UpgradeAssets, ABehaviourTemplateNamedWithoutAKeyStops) {
  Edit("Prefabs/Upgrades/Behaviour-MoreShot.json", [](json& j) { j["name"] = "MoreShot"; });
  ExpectStop(
      "Upgrades/ExtraShot.json: at /upgradePrefab: expected a behaviour upgrade template "
      "named prefix-Key");
}

TEST_F(UpgradeAssets, ARarityListEntryThatIsNoRarityStops) {
  Edit("Scenes/Main.json", [](json& scene) {
    for (json& node : scene["children"])
      if (node.value("name", "") == "ResourcesManager")
        node["components"][0]["rarities"][1] = "@Items/Xp";
  });
  ExpectStop("/components/0/rarities/1: expected a RaritySO asset, but Items/Xp is a CurrencySO");
}

}  // namespace
