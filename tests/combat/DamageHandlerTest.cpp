// Damage resolution: the attacker's damage stat, the critical roll, the player's defence and
// shake, the dash immunity, kills counted once and the floating numbers of the player's hits.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "CombatScene.h"
#include "combat/DamageHandler.h"
#include "combat/FloatingText.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"

namespace {

// The player's ship and the enemy both start at 100 health, so an expected health is 100 minus the
// damage that landed.
class DamageHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The numbers are made only where something draws them.
    Renderer::AddHeadless(kit.runtime(), 64, 64);
    ship = kit.MakePlayer(100);
    enemy = kit.MakeShip("Enemy", Vec3(0, 0, 10), "Enemy", 100);
    kit.Frame();
  }
  /// The floating numbers alive now.
  std::vector<FloatingText*> Numbers() {
    std::vector<FloatingText*> all;
    kit.scene().FindObjectsOfType(all);
    return all;
  }
  // The stat list keeps a reference to the modifier, so it is stored in `mods`, where later
  // emplace_back calls leave the earlier elements in place.
  void AddStat(Entity& e, StatType type, Modifier::Type kind, double value) {
    Modifier& m = mods.emplace_back();
    m.type = kind;
    m.value = value;
    (*e.statModifiers)[type].Add(m);
  }

  CombatScene kit;
  Spaceship* ship = nullptr;
  Spaceship* enemy = nullptr;
  std::deque<Modifier> mods;  // stable addresses for the stat lists
};

TEST_F(DamageHandlerTest, PlayerHitAppliesDamagesAndShowsTheNumber) {
  // Per 0.5 turns the base 10 into 10 × 1.5 = 15, which leaves 100 - 15 = 85.
  AddStat(*ship, StatType::Damages, Modifier::Type::Per, 0.5);
  CombatScene::SeedFirstDraw(0.5f, 0.5f + 1e-3f);  // roll 0.5: not critical
  DamageHandler::Damage(ship, enemy, 10, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(enemy->health(), 85);
  ASSERT_EQ(Numbers().size(), 1u);
  FloatingText* n = Numbers()[0];
  EXPECT_EQ(n->tmp->text, "15");
  EXPECT_EQ(n->tmp->color, Color(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(n->tmp->fontSize, DamageHandler::NORMAL_FONT_SIZE);
  EXPECT_EQ(n->canvas->sortingOrder(), 0);
  // Two units above the target, scattered sideways past its collider.
  Vec3 at = n->transform().position();
  EXPECT_FLOAT_EQ(at.y, 2);
  EXPECT_LE(at.x, -1.0f);
  EXPECT_GE(at.x, -1.5f);
}

TEST_F(DamageHandlerTest, CriticalHitIsBiggerInTheCriticalColour) {
  AddStat(*ship, StatType::Damages, Modifier::Type::Per, 0.5);
  // The damage stat gives 15 first; the critical factor is then 2 + 0.5 = 2.5, so the hit takes 15
  // × 2.5 = 37.5.
  AddStat(*ship, StatType::CritsDamage, Modifier::Type::Add, 0.5);
  CombatScene::SeedFirstDraw(0.0f, 0.01f);  // below the 0.02 base chance
  DamageHandler::Damage(ship, enemy, 10, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(enemy->health(), 100 - 37.5f);
  ASSERT_EQ(Numbers().size(), 1u);
  FloatingText* n = Numbers()[0];
  // Health loses the full 37.5, but the text drops the fraction; rounding would have shown 38.
  EXPECT_EQ(n->tmp->text, "37");
  EXPECT_EQ(n->tmp->color, kit.handler->critColor);
  EXPECT_FLOAT_EQ(n->tmp->fontSize, DamageHandler::CRITICAL_FONT_SIZE);
  EXPECT_EQ(n->canvas->sortingOrder(), 1);
}

TEST_F(DamageHandlerTest, PlayerTakesItsDefenceAndAShakeButNoNumber) {
  // Defence acts as a factor on the damage received: 20 × 0.8 = 16, which leaves 84.
  AddStat(*ship, StatType::Defense, Modifier::Type::Mul, 0.8);
  // The first draw is at least 0.5, far above the 0.02 base chance, so a critical roll cannot
  // change the result.
  CombatScene::SeedFirstDraw(0.5f, 1.0f);
  DamageHandler::Damage(enemy, ship, 20, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(ship->health(), 84);
  EXPECT_FLOAT_EQ(kit.noise->amplitudeGain, 2);
  EXPECT_FLOAT_EQ(kit.noise->frequencyGain, 5);
  EXPECT_TRUE(Numbers().empty());
  kit.Run(0.15);
  EXPECT_FLOAT_EQ(kit.noise->amplitudeGain, 0) << "the shake ends after 0.1 s";
}

TEST_F(DamageHandlerTest, NothingLandsDuringADash) {
  kit.SetState(static_cast<int>(Game::States::Playing));
  kit.player->Dash();
  DamageHandler::Damage(enemy, ship, 20, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(ship->health(), 100);
  // The dropped hit must not start the camera shake either, so the immunity applies before any
  // effect of the hit.
  EXPECT_FLOAT_EQ(kit.noise->amplitudeGain, 0);
  kit.Run(0.4);
  DamageHandler::Damage(enemy, ship, 20, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(ship->health(), 80) << "the dash is over";
}

TEST_F(DamageHandlerTest, SelfHitsAndDeadTargetsAreDropped) {
  DamageHandler::Damage(enemy, enemy, 20, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(enemy->health(), 100);
  // SetHealth brings the enemy to zero without a hit, so no number exists yet. The next hit must
  // leave 0, not -20.
  enemy->SetHealth(0);
  DamageHandler::Damage(ship, enemy, 20, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(enemy->health(), 0);
  EXPECT_TRUE(Numbers().empty());
}

TEST_F(DamageHandlerTest, TheKillingHitCountsOnceEvenWhenASecondShotLandsInTheSameFrame) {
  // Starting from 3 shows that the kill is added to the existing count: one kill gives 4, and
  // counting both shots would give 5.
  kit.game->SetKillCount(3);
  // The first 150 already takes the enemy from 100 to below zero, so the second shot meets a dead
  // target and adds neither a kill nor a number. Fire damage makes no critical roll, which keeps
  // the outcome independent of the random draw.
  DamageHandler::Damage(ship, enemy, 150, Damage::Type::Fire);
  DamageHandler::Damage(ship, enemy, 150, Damage::Type::Fire);
  EXPECT_EQ(kit.game->killCount(), 4);
  EXPECT_EQ(Numbers().size(), 1u);
}

TEST_F(DamageHandlerTest, EffectDamageNeverRollsAndTakesItsTypeColour) {
  // Health falling by exactly 4 and the normal font size below both show that the roll was
  // skipped.
  AddStat(*ship, StatType::Crits, Modifier::Type::Add, 5);  // a normal hit would always crit
  DamageHandler::Damage(ship, enemy, 4, Damage::Type::Fire);
  EXPECT_FLOAT_EQ(enemy->health(), 96);
  ASSERT_EQ(Numbers().size(), 1u);
  EXPECT_EQ(Numbers()[0]->tmp->color, Color(1, 0.5f, 0.2f, 1));
  EXPECT_FLOAT_EQ(Numbers()[0]->tmp->fontSize, DamageHandler::NORMAL_FONT_SIZE);
}

TEST_F(DamageHandlerTest, ATypeWithoutColourIsTransparentAndEnemyHitsShowNoNumber) {
  // Ice has no colour of its own, yet the number object is still created, with all four channels
  // at zero.
  DamageHandler::Damage(ship, enemy, 1, Damage::Type::Ice);
  ASSERT_EQ(Numbers().size(), 1u);
  EXPECT_EQ(Numbers()[0]->tmp->color, Color(0, 0, 0, 0));
  Spaceship* other = kit.MakeShip("Other", Vec3(5, 0, 0), "Enemy");
  DamageHandler::Damage(enemy, other, 10, Damage::Type::Normal);
  EXPECT_FLOAT_EQ(other->health(), 90);
  // The one number left is from the Ice hit. The enemy's hit takes 10 health from the other ship
  // but adds no number, because its attacker is not the player.
  EXPECT_EQ(Numbers().size(), 1u);
}

TEST_F(DamageHandlerTest, FloatingNumbersGrowDriftAndGo) {
  DamageHandler::Damage(ship, enemy, 10, Damage::Type::Normal);
  FloatingText* n = Numbers()[0];
  EXPECT_FLOAT_EQ(n->tmp->transform().localScale().x, 0.5f);
  kit.Run(0.5);
  // Checked before `n` is read again, since the pointer is good just as long as its object lives.
  ASSERT_EQ(Numbers().size(), 1u);
  EXPECT_NEAR(n->tmp->transform().localScale().x, 1.0f, 0.05f);
  // This brings the total to 0.85 s, past the 0.75 s end, so `n` must not be used from here on.
  kit.Run(0.35);
  EXPECT_TRUE(Numbers().empty()) << "gone once the shrink-out (0.5 + 0.25 s) is over";
}

}  // namespace
