// A hull's death (shake, wreck where it died, the hull removed, one death event) and the fight's
// feedback hooks for hits and critical hits; what a run that never draws leaves out; the relay
// of animation events; LookAtCamera.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/AnimationsEvents.h"
#include "combat/CombatEvents.h"
#include "combat/DamageHandler.h"
#include "combat/FloatingText.h"
#include "player/Cam.h"
#include "player/ColorSO.h"
#include "player/LookAtCamera.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/camera/Camera.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ShapeRenderer.h"
#include "runtime/tween/Tweens.h"

namespace {

// Drives hulls to their death and lands hits through the damage code, then reads what that leaves
// in the scene and what the combat events announce. KillingHit plays one fixed fight for each kind
// of viewer, so its HitAftermath results differ only by who is watching: sights need a viewer, the
// death itself does not. The remaining tests check the relay that passes animation events to
// listeners and the component that turns an object towards the camera.
TEST(ShipDeath, TheHullShakesTheViewLeavesItsWreckAndGoes) {
  CombatScene kit;
  Renderer::AddHeadless(kit.runtime(), 64, 64);
  kit.WriteAsset("Wrecks/W", R"({ "name": "W", "components": [ { "type": "DestroyEntity" } ] })");
  kit.WriteAsset("Ships/S", R"({ "type": "SpaceshipSO", "destroyedShip": "@Wrecks/W" })");
  Spaceship* ship = kit.MakeShip("Ship", Vec3(4, 0, 7), "Enemy", 10);
  // The settings name the wreck, so they must be in place before the killing damage.
  ship->settings = Assets::TryLoad<SpaceshipSO>("Ships/S");
  Ref<Spaceship> ref(ship);
  int deaths = 0;
  Vec3 where{0};
  CombatEvents::onDeath().Add([&](Vec3 at) {
    ++deaths;
    where = at;
  });
  ship->Damage(15);
  // The dead hull stays in the scene until the frame ends, so a second blow can still reach it; it
  // must not announce a second death.
  ship->Damage(15);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(where, Vec3(4, 0, 7));
  EXPECT_FLOAT_EQ(kit.noise->amplitudeGain, 5);
  EXPECT_FLOAT_EQ(kit.noise->frequencyGain, 10);
  GameObject* wreck = kit.scene().Find("W(Clone)");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->transform().position(), Vec3(4, 0, 7));
  // The wreck has no parent, so it does not go away together with the hull.
  EXPECT_EQ(wreck->transform().parent(), nullptr);
  kit.Frame();
  EXPECT_FALSE(ref);
}

// What a player's killing hit on a flashing, wreck-leaving hull leaves in the scene, with or
// without a renderer: the hull's colour tweened, the floating numbers and wrecks.
struct HitAftermath {
  // Read between the two hits, while the hull is still alive.
  bool flashing = false;
  size_t numbers = 0;
  bool wreck = false;
  // True once the frame after the killing hit has removed the hull.
  bool died = false;
};

// A drawn run, one that never draws, and one that never draws but asks for all the eye reads
// (the stress scene, which times a window's simulation).
enum class Viewer { Drawn, None, NoneSeeingAll };

HitAftermath KillingHit(Viewer viewer) {
  CombatScene kit;
  if (viewer == Viewer::Drawn) Renderer::AddHeadless(kit.runtime(), 64, 64);
  kit.WriteAsset("Wrecks/W", R"({ "name": "W", "components": [ { "type": "DestroyEntity" } ] })");
  kit.WriteAsset("Ships/S", R"({ "type": "SpaceshipSO", "destroyedShip": "@Wrecks/W" })");
  kit.WriteAsset("Colors/Hit", R"({ "type": "ColorSO", "blink": [1, 1, 1, 1] })");
  Spaceship* player = kit.MakePlayer(100);
  Spaceship* enemy = kit.MakeShip("Enemy", Vec3(0, 0, 5), "Enemy", 10);
  // Has to come before the first hit, since the flash and the numbers are decided as hits land.
  if (viewer == Viewer::NoneSeeingAll) VTBehaviour::cam()->SeeAll();
  enemy->settings = Assets::TryLoad<SpaceshipSO>("Ships/S");
  enemy->flashHit = Assets::TryLoad<ColorSO>("Colors/Hit");
  auto* body = kit.scene().CreateGameObject("Body")->AddComponent<ShapeRenderer>();
  // The flash tweens the renderers listed here, so without an entry there would be nothing to
  // observe.
  enemy->renderers.push_back(body);
  Ref<Spaceship> ref(enemy);
  HitAftermath a;
  // 4 damage against 10 health leaves the hull alive, so its flash can be read; the 20 that
  // follows kills it.
  DamageHandler::Damage(player, enemy, 4, Damage::Type::Normal);
  a.flashing = Tweens::IsTweening(body);
  DamageHandler::Damage(player, enemy, 20, Damage::Type::Normal);
  std::vector<FloatingText*> numbers;
  kit.scene().FindObjectsOfType(numbers);
  // Both hits count, the killing one too, which makes two numbers in a drawn run.
  a.numbers = numbers.size();
  a.wreck = kit.scene().Find("W(Clone)") != nullptr;
  kit.Frame();
  a.died = !ref;
  return a;
}

TEST(ShipDeath, ARunThatNeverDrawsMakesNoFlashNumberOrWreckButPlaysTheSame) {
  const HitAftermath drawn = KillingHit(Viewer::Drawn);
  EXPECT_TRUE(drawn.flashing);
  EXPECT_EQ(drawn.numbers, 2u);
  EXPECT_TRUE(drawn.wreck);
  EXPECT_TRUE(drawn.died);
  const HitAftermath unseen = KillingHit(Viewer::None);
  EXPECT_FALSE(unseen.flashing);
  EXPECT_EQ(unseen.numbers, 0u);
  EXPECT_FALSE(unseen.wreck);
  EXPECT_TRUE(unseen.died) << "the hits land all the same";
}

TEST(ShipDeath, ARunThatNeverDrawsButSeesAllMakesWhatADrawnRunMakes) {
  const HitAftermath all = KillingHit(Viewer::NoneSeeingAll);
  EXPECT_TRUE(all.flashing);
  EXPECT_EQ(all.numbers, 2u);
  EXPECT_TRUE(all.wreck);
  EXPECT_TRUE(all.died);
}

TEST(CombatEvents, HitsAndCriticalHitsAreAnnounced) {
  CombatScene kit;
  Spaceship* player = kit.MakePlayer(100);
  Spaceship* enemy = kit.MakeShip("Enemy", Vec3(0, 0, 5), "Enemy", 1000);
  int hits = 0, crits = 0;
  float lastDamage = 0;
  CombatEvents::onHit().Add([&](Vec3, float d) {
    ++hits;
    lastDamage = d;
  });
  CombatEvents::onCriticalHit().Add([&](Vec3, float) { ++crits; });
  // Pins the next random draw to the upper half, too high for a critical hit. It must stand
  // directly before the hit, as any draw in between would use it up.
  CombatScene::SeedFirstDraw(0.5f, 1.0f);
  DamageHandler::Damage(player, enemy, 7, Damage::Type::Normal);
  // A draw below 0.01 makes the next hit critical.
  CombatScene::SeedFirstDraw(0.0f, 0.01f);
  DamageHandler::Damage(player, enemy, 7, Damage::Type::Normal);
  // A critical hit raises only its own event, so the plain count stays at 1 after two landed hits.
  EXPECT_EQ(hits, 1);
  EXPECT_FLOAT_EQ(lastDamage, 7);
  EXPECT_EQ(crits, 1);
  // The enemy strikes itself here, which does not land.
  DamageHandler::Damage(enemy, enemy, 7, Damage::Type::Normal);
  EXPECT_EQ(hits + crits, 2) << "a hit that does not land announces nothing";
}

TEST(AnimationsEvents, RelaysMomentsAndEffects) {
  CombatScene kit;
  auto* relay = kit.scene().CreateGameObject("Model")->AddComponent<AnimationsEvents>();
  // Starts at a moment that is never sent, so a relay that does nothing would be noticed.
  AnimEvents heard = AnimEvents::OnAttackEnded;
  int effects = 0;
  ListenerToken t = relay->AddListener([&](AnimEvents e) { heard = e; });
  // The lambda's parameter type picks the overload: this one hears effects, the one above moments.
  relay->AddListener([&](const FXEventSO*) { ++effects; });
  relay->AnimEvent(AnimEvents::OnCharge);
  relay->FXEvent(nullptr);
  EXPECT_EQ(heard, AnimEvents::OnCharge);
  EXPECT_EQ(effects, 1);
  relay->RemoveAnimListener(t);
  relay->AnimEvent(AnimEvents::OnDeath);
  EXPECT_EQ(heard, AnimEvents::OnCharge);
}

// A bar looking from the origin at a camera up and behind it, with or without a renderer.
Vec3 BarForwardAfterTwoFrames(bool drawn) {
  CombatScene kit;
  if (drawn) Renderer::AddHeadless(kit.runtime(), 64, 64);
  GameObject* camObject = kit.scene().CreateGameObject("Camera");
  camObject->transform().SetPosition(Vec3(0, 10, -10));
  Camera* camera = camObject->AddComponent<Camera>();
  // The bar finds its camera through the rig, so the rig is pointed at this one by hand.
  VTBehaviour::cam()->vtCamera = camera;
  GameObject* bar = kit.scene().CreateGameObject("Bar");
  bar->AddComponent<LookAtCamera>();
  kit.Frame();
  kit.Frame();
  return bar->transform().forward();
}

TEST(LookAtCamera, TurnsTowardsTheRigsCameraAfterTheFrame) {
  const Vec3 f = BarForwardAfterTwoFrames(true);
  // From the origin to (0, 10, -10) the unit direction is (0, 0.707, -0.707).
  EXPECT_NEAR(f.y, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(f.z, -std::sqrt(0.5f), 1e-4f);
}

TEST(LookAtCamera, StaysAsItIsWhenNothingDraws) {
  const Vec3 f = BarForwardAfterTwoFrames(false);
  // Compared exactly, since an untouched transform has no rounding error.
  EXPECT_EQ(f, mathf::FORWARD);
}

}  // namespace
