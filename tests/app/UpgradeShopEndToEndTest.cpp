// The upgrade shop in the real scene, played as a player would: steer into an upgrade planet,
// press the interact key, tap a card and Buy; the menu closes, the upgrade works and the planet
// bursts once the game resumes. The real program's summary lists what was bought.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AssetsCopy.h"
#include "GameFixture.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "game/Game.h"
#include "loot/CurrencySO.h"
#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "tests/support/ScriptedPlay.h"
#include "ui/BDash.h"
#include "ui/MenuPlanet.h"
#include "ui/UpgradeUI.h"
#include "ui/UpgradesPlanetUI.h"
#include "upgrades/AUpgrade.h"
#include "upgrades/PlayerUpgrades.h"

namespace {

using scripted::FRAME;
using scripted::RunUntil;

void PlayScript(const std::vector<std::string>& lines) {
  scripted::PlayScript(lines, "shop.jsonl");
}

std::string AimAt(const Vec3& from, const Vec3& target) {
  Vec2 d = glm::normalize(Vec2(target.x - from.x, target.z - from.z)) * 300.0f;
  std::ostringstream line;
  line << "{\"in\":0.05,\"drag\":[" << 624 + d.x << "," << 900 + d.y << "]}";
  return line.str();
}

UpgradePlanet* NearestOf(const PlanetManager& manager, UpgradeSO::UpgradeType family,
                         const Vec3& from) {
  UpgradePlanet* best = nullptr;
  for (const Ref<APlanet>& p : manager.currentPlanets()) {
    auto* u = dynamic_cast<UpgradePlanet*>(p.Get());
    if (u && u->planetStat == family &&
        (!best || glm::distance(u->transform().position(), from) <
                      glm::distance(best->transform().position(), from)))
      best = u;
  }
  return best;
}

TEST(UpgradeShopEndToEnd, LandOnAUtilityPlanetTapACardBuyAndTheDashButtonAppears) {
  std::unique_ptr<RealScene> scene;
  UpgradePlanet* target = nullptr;
  for (uint64_t seed = 1; seed < 20 && !target; ++seed) {
    scene = std::make_unique<RealScene>(seed);
    PlayScript({R"({"in":0.05,"click":"Play"})"});
    scene->Run(0.3);
    ASSERT_EQ(scene->game().state(), Game::States::Playing);
    auto* manager = scene->runtime().scene().FindObjectOfType<PlanetManager>();
    target = NearestOf(*manager, UpgradeSO::UpgradeType::Utility,
                       VTBehaviour::player()->transform().position());
  }
  ASSERT_NE(target, nullptr);
  Player& player = *VTBehaviour::player();
  player.spaceship()->SetHealth(1e6f);  // a long way to fly: the waves must not end the run
  auto* points = const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>("Items/UpgradePoints"));
  ASSERT_NE(points, nullptr);
  BDash* dash = scene->runtime().scene().FindObjectOfType<BDash>(true);
  ASSERT_NE(dash, nullptr);
  EXPECT_FALSE(dash->gameObject().activeSelf()) << "no dash button before the upgrade";

  // Steer in, re-aiming twice a second.
  Ref<UpgradePlanet> ref(target);
  Vec3 at = target->transform().position();
  PlayScript({R"({"in":0.02,"down":[624,900]})", AimAt(player.transform().position(), at)});
  bool inReach = false;
  for (int i = 0; i < 120 && !inReach && ref; ++i) {
    inReach = RunUntil(*scene, 0.5, [&] {
      return player.interactor->count() > 0 && player.interactor->Current() == ref.Get();
    });
    if (!inReach) PlayScript({AimAt(player.transform().position(), at)});
  }
  ASSERT_TRUE(inReach) << "never reached the planet";

  // E lands: the shop opens on three utility cards, the forced Dash first.
  PlayScript({R"({"in":0.02,"key":"e"})", R"({"in":0.05,"up":[624,900]})"});
  MenuPlanet* menu = MenuPlanet::Of(&scene->game());
  ASSERT_TRUE(RunUntil(*scene, 0.5, [&] { return menu->gameObject().activeSelf(); }));
  UpgradesPlanetUI* shop = menu->StatsUI.Get();
  ASSERT_TRUE(shop->gameObject().activeSelf());
  ASSERT_FALSE(shop->currentUpgrades().empty());
  EXPECT_EQ(shop->currentUpgrades()[0]->Name, "Dash");
  EXPECT_EQ(shop->tFamily->text, "UTILITY UPGRADES");

  // Tap the Dash card: it grows, the others dim, the price shows; 8 points pay for it.
  points->SetAmount(8);
  PlayScript({R"({"in":0.8,"click":"Card0"})"});
  ASSERT_TRUE(RunUntil(*scene, 1.5, [&] { return shop->chosen() != nullptr; }));
  scene->Run(0.45);
  UpgradeUI& card = *shop->upgradesUI[0].Get();
  EXPECT_FLOAT_EQ(card.transform().localScale().x, 1.15f);
  ASSERT_EQ(shop->currentUpgrades().size(), 3u) << "the utility family has five upgrades";
  EXPECT_TRUE(shop->upgradesUI[1]->notSelectedImage->activeSelf());
  EXPECT_TRUE(shop->upgradesUI[2]->notSelectedImage->activeSelf());
  EXPECT_EQ(shop->textCost->text, "8");
  ASSERT_TRUE(shop->buttonBuy->interactable());

  PlayScript({R"({"in":0.05,"click":"Buy"})"});
  ASSERT_TRUE(RunUntil(*scene, 0.5, [&] { return points->amount() == 0; }));
  ASSERT_EQ(player.upgrades->upgrades().size(), 1u);
  EXPECT_EQ(player.upgrades->upgrades()[0]->settings()->Name, "Dash");
  EXPECT_EQ(player.maxDash(), 1);
  EXPECT_TRUE(dash->gameObject().activeSelf()) << "the dash button appears";
  ASSERT_TRUE(RunUntil(*scene, 1.0, [&] { return !menu->gameObject().activeSelf(); }));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(ref) << "the planet waits for the game to resume";
  scene->Run(1.2);
  EXPECT_FALSE(ref) << "and bursts 1.1 s later";
}

TEST(UpgradeShopEndToEnd, TheRunSummaryListsTheUpgradesBoughtWithTheirTiers) {
  // Seed 6: sit through the first waves to gather points, steer into the planet ahead on the
  // right, land with E, choose the second card and buy it. Every planet of this copy's first
  // map is a damage planet (the pool's draws stay the same), so which kind the field happens to
  // place there cannot break the script.
  AssetsCopy assets;
  assets.Edit("Maps/Map0.json", [](nlohmann::json& j) {
    for (nlohmann::json& c : j["components"])
      if (c["type"] == "MapPlanets")
        for (nlohmann::json& entry : c["planets"])
          if (entry["planet"] != "@Prefabs/Planets/UpgradeDamage") entry["weight"] = 0;
  });
  ProgramResult r =
      assets.Run(STARWAKE_BINARY, {"--seconds", "61", "--seed", "6", "--input-script",
                                   std::string(STARWAKE_SCRIPTS) + "/upgrade_shop.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  size_t end = r.out.find_last_not_of('\n');
  size_t start = r.out.find_last_of('\n', end);
  std::string line = r.out.substr(start == std::string::npos ? 0 : start + 1);
  nlohmann::json summary = nlohmann::json::parse(line);
  EXPECT_EQ(summary["planetsUsed"], 1) << line;
  ASSERT_TRUE(summary["upgrades"].is_array()) << line;
  ASSERT_EQ(summary["upgrades"].size(), 1u) << line;
  EXPECT_TRUE(summary["upgrades"][0]["name"].is_string());
  EXPECT_EQ(summary["upgrades"][0]["tier"], 1);
}

}  // namespace
