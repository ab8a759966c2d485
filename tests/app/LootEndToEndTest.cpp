// Loot and progression on the real scene: pickups show in view as green diamonds and gold
// coins, the ship pulls them in, the experience bar's label and the point counter follow, and
// the stats panel opens and closes from its tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "loot/CurrencySO.h"
#include "loot/ItemSpawner.h"
#include "loot/XPBehaviour.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Assets.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "ui/CurrencyUI.h"
#include "ui/MenuStats.h"
#include "ui/StatUI.h"
#include "ui/XPBar.h"

namespace {

CurrencySO* Account(const char* path) {
  return const_cast<CurrencySO*>(Assets::TryLoad<CurrencySO>(path));
}

Drop Of(CurrencySO* item, int count) {
  Drop d;
  d.item = item;
  d.amountRange = {count - 1, count - 1};
  return d;
}

/// Pixels of the play area (the HUD's top band and the bottom strip left out) that pass `is`.
template <class Is>
int CountPixels(Renderer& r, Is is) {
  r.DrawFrame();
  int n = 0;
  for (int y = 260; y < 1100; y += 2)
    for (int x = 60; x < 620; x += 2)
      if (is(r.PixelAt(x, y))) ++n;
  return n;
}

bool Green(Rgba8 p) {
  return p.g > 170 && p.g > p.r + 50 && p.g > p.b + 30;
}
bool Gold(Rgba8 p) {
  return p.r > 200 && p.g > 150 && p.b + 100 < p.r;
}

template <class T>
T* Find(RealScene& scene) {
  return scene.runtime().scene().FindObjectOfType<T>(true);
}

TEST(LootEndToEnd, PickupsShowInViewAndThePulledOnesRaiseTheLevelAndPoints) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  Player* player = VTBehaviour::player();
  XPBar* bar = Find<XPBar>(scene);
  CurrencyUI* points = Find<CurrencyUI>(scene);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(bar->tLevel->text, "Level 1");
  Renderer& r = scene.renderer();
  int green = CountPixels(r, Green), gold = CountPixels(r, Gold);

  // Loot ahead of the ship: in view, beyond the looter's reach.
  Vec3 at = player->transform().position() + Vec3(0, 0, 14);
  ItemSpawner::Instance()->Spawn(
      {Of(Account("Items/Xp"), 7), Of(Account("Items/UpgradePoints"), 3)}, at);
  scene.Run(1.6);
  int greenNow = CountPixels(r, Green), goldNow = CountPixels(r, Gold);
  EXPECT_GT(greenNow, green + 20) << "green experience diamonds: " << green << " -> " << greenNow;
  EXPECT_GT(goldNow, gold + 20) << "gold coins: " << gold << " -> " << goldNow;

  player->transform().SetPosition(at);
  scene.Run(2.5);
  XPBehaviour* tracker = player->xpBehaviour.Get();
  ASSERT_NE(tracker, nullptr);
  EXPECT_EQ(tracker->level(), 2) << "six of the seven gems make level 2, the rest is dropped";
  EXPECT_EQ(bar->tLevel->text, "等级 2");
  EXPECT_EQ(points->tCurrency->text, "5") << "three coins and two points for the level";
}

TEST(LootEndToEnd, TheStatsTabOpensThePanelWithTheShipsValuesAndClosesIt) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Play"));
  MenuStats* panel = Find<MenuStats>(scene);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(scene.Tap("Tab"));
  scene.Run(0.6);
  EXPECT_TRUE(panel->isUnfold());
  EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition.x, panel->unfoldX);
  std::vector<StatUI*> rows;
  scene.runtime().scene().FindObjectsOfType(rows, true);
  ASSERT_FALSE(rows.empty());
  Spaceship* ship = VTBehaviour::player()->spaceship();
  for (StatUI* row : rows) {
    EXPECT_EQ(row->tAmount->text, StatUI::Format(row->type, *ship));
    if (row->type == StatType::Health) {
      EXPECT_EQ(row->tAmount->text, std::to_string(static_cast<int>(ship->maxHealth)));
    }
  }
  ASSERT_TRUE(scene.Tap("Tab"));
  scene.Run(0.6);
  EXPECT_FALSE(panel->isUnfold());
  EXPECT_FLOAT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition.x, 0);
}

}  // namespace
