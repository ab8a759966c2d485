// Target detection and turrets: scans every 0.15 s, volleys on the AttackSpeed interval with
// their shots one unit apart, the three turret kinds, and the player's range ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CombatScene.h"
#include "combat/CombatEvents.h"
#include "combat/Detector.h"
#include "combat/PlayerRangeAttack.h"
#include "combat/Projectile.h"
#include "combat/Turret.h"
#include "player/Spaceship.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Template.h"
#include "runtime/render/ShapeRenderer.h"

namespace {

// Runs small combat scenes frame by frame and checks when turrets fire, where their shots start
// and how scan results reach their listeners. MakeGunship builds a ship with a detector and one
// turret and leaves that turret in gun; a test then places targets, lets kit.Run pass time, and
// counts projectiles through Shots or volleys through CombatEvents::onShot. Expected counts follow
// from the scan period and the firing interval, so run lengths are chosen to end between two
// events. GiveAttackSpeed comes before the first frame, because the turret reads its interval in
// its start step.
class TurretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slow and long-lived on purpose: at speed 1 with a 30 s lifetime, shots fired early in a test
    // of a few seconds are still in the scene when Shots counts them.
    kit.WriteAsset("Projectiles/Slow", R"({ "type": "ProjectileSO", "speed": 1, "radius": 0.1,
                                            "lifeTime": 30, "layerHit": ["Enemy"] })");
    kit.WriteAsset("Shots/Slow", R"({ "components": [ { "type": "Projectile",
                                       "settings": "@Projectiles/Slow" } ] })");
  }
  /// A ship at the origin facing +z with a detector of radius 10 for enemies and one turret of
  /// `kind` at its nose.
  Spaceship* MakeGunship(const char* kind = "BasicTurret", int bulletNb = 1) {
    // Kind and shot count are spliced into the JSON, so the turret goes through the same loading
    // and creation steps as an authored one. That matters for bulletNb, which creation may change.
    const Template& t =
        kit.MakeTemplate(std::string(R"({ "name": "Gunship", "layer": "Player", "components": [
          { "type": "Spaceship", "maxHealth": 100, "detector": ".", "turrets": ["Gun"] },
          { "type": "Detector", "radius": 10, "mask": ["Enemy"] } ],
          "children": [ { "name": "Gun", "position": [0, 0, 1], "components": [
            { "type": ")") + kind +
                             R"(", "bulletNb": )" + std::to_string(bulletNb) +
                             R"(, "projectile": "@Shots/Slow", "firePoint": "Muzzle" } ],
            "children": [ { "name": "Muzzle", "position": [0, 0, 0.5] } ] } ] })",
                         "Gunship");
    Spaceship* s = Instantiate(t, Vec3(0), mathf::IDENTITY)->GetComponent<Spaceship>();
    // Each call points gun at the newest ship's turret; a test that builds two gunships loses the
    // first one here.
    gun = s->transform().Find("Gun")->gameObject().GetComponent<Turret>();
    return s;
  }
  // Counts projectiles still present in the scene, not shots ever fired, and promises no order.
  std::vector<Projectile*> Shots() {
    std::vector<Projectile*> all;
    kit.scene().FindObjectsOfType(all);
    return all;
  }
  void GiveAttackSpeed(Spaceship& s, double value) {
    attackSpeed.type = Modifier::Type::Mul;
    attackSpeed.value = value;
    (*s.statModifiers)[StatType::AttackSpeed].Add(attackSpeed);
  }

  CombatScene kit;
  Turret* gun = nullptr;
  // A member and not a local of GiveAttackSpeed, because a test changes its value after it was
  // added and expects the turret to follow, as when 1 becomes 0.25.
  Modifier attackSpeed;
};

TEST_F(TurretTest, DetectorListsTargetsInRangeEveryScanInQueryOrder) {
  Spaceship* ship = MakeGunship();
  kit.MakeShip("E1", Vec3(3, 0, 0), "Enemy");
  kit.MakeShip("E2", Vec3(-4, 0, 0), "Enemy");
  // Left out by distance, 40 against a radius of 10, while the friend at 3 is left out by its
  // layer, which the detector's mask does not name. That leaves E1 and E2, hence two found.
  kit.MakeShip("Far", Vec3(40, 0, 0), "Enemy");
  kit.MakeShip("Friend", Vec3(0, 0, 3), "Player");
  int scans = 0;
  size_t found = 0;
  ship->detector->onFoundTargets.Add([&](DamagableList* list) {
    ++scans;
    found = list->size();
    EXPECT_EQ(list, &ship->detector->damagables()) << "the same list object every scan";
  });
  kit.Run(0.1);
  EXPECT_EQ(scans, 0) << "the first scan comes 0.15 s after creation";
  kit.Run(0.1);
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(found, 2u);
  // At 0.5 s in all, scans have come at 0.15, 0.30 and 0.45 s.
  kit.Run(0.3);
  EXPECT_EQ(scans, 3);
}

TEST_F(TurretTest, ThreeShotsFlyParallelAtMinusOneZeroAndPlusOne) {
  MakeGunship("BasicTurret");
  // Set after creation, since an authored count of 3 would have been turned into 1.
  gun->bulletNb = 3;
  kit.MakeShip("E", Vec3(0, 0, 6), "Enemy");
  int announced = 0;
  CombatEvents::onShot().Add([&](Vec3 muzzle) {
    ++announced;
    EXPECT_NEAR(muzzle.z, 1.5f, 1e-5f) << "at the fire point";
  });
  kit.Run(2.2);  // first scan, then the first volley once the clock reaches twice the interval
  std::vector<Projectile*> shots = Shots();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(announced, 1) << "one announcement per volley";
  std::vector<float> xs;
  for (Projectile* p : shots) {
    // startPoint is read and not the current position, because the shots have already flown on by
    // the time they are checked. The ship faces +z, so the spread lies along x.
    xs.push_back(p->startPoint.x);
    EXPECT_FLOAT_EQ(p->startPoint.y, 0);
    EXPECT_NEAR(p->transform().forward().z, 1, 1e-5f);
  }
  // Sorted so that the check does not depend on the order in which the scene lists the shots.
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], -1, 1e-5f);
  EXPECT_NEAR(xs[1], 0, 1e-5f);
  EXPECT_NEAR(xs[2], 1, 1e-5f);
}

// Creation turns 5 into 1 but lets -1 through, so a count above one has to be set on the live
// turret. The second MakeGunship moves gun to the new ship before the second check.
TEST_F(TurretTest, AuthoredShotCountsBecomeOneAtCreation) {
  MakeGunship("BasicTurret", 5);
  EXPECT_EQ(gun->bulletNb, 1);
  MakeGunship("BasicTurret", -1);
  EXPECT_EQ(gun->bulletNb, -1) << "a negative count stays and fires nothing";
}

TEST_F(TurretTest, VolleysFollowAttackSpeedOnlyWhileTargetsAreListed) {
  Spaceship* ship = MakeGunship();
  GiveAttackSpeed(*ship, 0.5);
  kit.Frame();  // start steps: the interval is read
  EXPECT_FLOAT_EQ(gun->fireRate, 0.5f);
  kit.Run(2);
  EXPECT_TRUE(Shots().empty()) << "nothing in range";
  Spaceship* enemy = kit.MakeShip("E", Vec3(0, 0, 6), "Enemy", 1e6f);
  // Long enough for one 0.15 s scan to list the enemy, yet shorter than the 0.5 s interval, so
  // exactly one volley fits.
  kit.Run(0.2);
  size_t first = Shots().size();
  EXPECT_EQ(first, 1u);
  // With the first volley at most 0.2 s after the enemy appeared, the next two fall by 0.7 and 1.2
  // s, and a fourth could not come before 1.5 s.
  kit.Run(1.0);
  EXPECT_EQ(Shots().size(), first + 2) << "every 0.5 s";
  // Frames go on running at scale 0 but game time does not, so 2 s of them yield none of the four
  // volleys they would otherwise hold.
  Time::SetTimeScale(0);
  kit.Run(2.0);
  EXPECT_EQ(Shots().size(), first + 2) << "the clock stands still";
  // The scale is set through a static call and does not belong to the ship, so it is put back
  // before the test ends.
  Time::SetTimeScale(1);
  (void)enemy;
}

TEST_F(TurretTest, EveryKindVolleysAtTheScanThatFindsATargetAgainAfterGoingQuiet) {
  // A turret with nothing listed leaves the frame's walk until a scan lists something: the
  // volley still comes in the very frame of that scan, each time a target comes back.
  for (const char* kind : {"Turret", "BasicTurret"}) {  // the animated kind: below
    SCOPED_TRACE(kind);
    Spaceship* ship = MakeGunship(kind);
    std::vector<uint64_t> found, shot;  // frames of the scans that list a target again
    bool listed = false;
    ship->detector->onFoundTargets.Add(ship, [&](DamagableList* list) {
      // Records the change from an empty list to a filled one and not each filled scan, so that
      // every round adds a single entry.
      if (!list->empty() && !listed) found.push_back(Time::frameCount());
      listed = !list->empty();
    });
    // This listener has no owner and captures the local shot by reference, while the event
    // outlives the loop body. It is therefore removed by token below; the detector's listener is
    // tied to the ship instead.
    ListenerToken token =
        CombatEvents::onShot().Add([&](Vec3) { shot.push_back(Time::frameCount()); });
    for (int round = 0; round < 2; ++round) {
      kit.Run(2.5);  // quiet: nothing in range, and the first interval has passed
      Spaceship* e = kit.MakeShip("E", Vec3(0, 0, 6), "Enemy", 1e6f);
      kit.Run(0.3);
      ASSERT_EQ(found.size(), static_cast<size_t>(round + 1));
      ASSERT_FALSE(shot.empty());
      EXPECT_EQ(shot.back(), found.back()) << "round " << round;
      // With the target gone, later scans list nothing and the turret goes quiet again, which is
      // what the second round starts from.
      Destroy(&e->gameObject());
    }
    CombatEvents::onShot().Remove(token);
    Destroy(&ship->gameObject());
    kit.Run(0.2);
  }
}

// With an interval of 1 s the first volley comes at about 2 s and the second stays due at 3 s
// although the value drops to 0.25 in between. At 2.95 s there is one shot, at 3.1 s two, and by
// 3.6 s the volleys at 3.25 and 3.5 s make four.
TEST_F(TurretTest, AFasterAttackSpeedTakesEffectFromTheNextVolley) {
  Spaceship* ship = MakeGunship();
  GiveAttackSpeed(*ship, 1);
  kit.MakeShip("E", Vec3(0, 0, 6), "Enemy", 1e6f);
  kit.Run(2.05);  // the first volley has just gone
  ASSERT_EQ(Shots().size(), 1u);
  const float firstAt = gun->lastShoot;
  attackSpeed.value = 0.25;
  kit.Run(0.9);
  EXPECT_EQ(Shots().size(), 1u) << "the pending volley still waits the full second";
  kit.Run(0.15);
  EXPECT_EQ(Shots().size(), 2u);
  EXPECT_NEAR(gun->lastShoot - firstAt, 1, 0.02f);
  kit.Run(0.5);
  EXPECT_EQ(Shots().size(), 4u) << "then every 0.25 s";
}

TEST_F(TurretTest, ThePlainTurretFacesItsFirstTarget) {
  MakeGunship("Turret");
  // The gun sits at z 1, so a target at z 1 lies exactly along +x from the gun, though not from
  // the ship's origin.
  kit.MakeShip("E", Vec3(6, 0, 1), "Enemy", 1e6f);
  kit.Run(0.2);
  Vec3 f = gun->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4f);
  EXPECT_NEAR(f.z, 0, 1e-4f);
}

// The Shooting parameter follows the detector's list. It is false at 0.1 s, before any scan, true
// once a scan lists the enemy, and false again after a scan that finds it gone. The last check
// shows that the clip leaves none of its scale offset behind on the barrel.
TEST_F(TurretTest, AnimatedTurretDrivesShooting) {
  const Template& t = kit.MakeTemplate(R"({ "name": "G", "components": [
      { "type": "Spaceship", "maxHealth": 10, "detector": ".", "turrets": ["Gun"] },
      { "type": "Detector", "radius": 10, "mask": ["Enemy"] } ],
      "children": [ { "name": "Gun", "components": [
        { "type": "AnimatedTurret", "projectile": "@Shots/Slow", "animator": "." },
        { "type": "Animator", "clips": [ { "parameter": "Shooting", "target": "Barrel",
          "property": "LocalScale", "offset": [1, 1, 1], "duration": 0.1 } ] } ],
        "children": [ { "name": "Barrel" } ] } ] })",
                                       "G");
  GameObject* g = Instantiate(t, Vec3(0), mathf::IDENTITY);
  Animator* a = g->transform().Find("Gun")->gameObject().GetComponent<Animator>();
  kit.Run(0.1);
  EXPECT_FALSE(a->GetBool("Shooting"));
  Spaceship* e = kit.MakeShip("E", Vec3(0, 0, 5), "Enemy", 1e6f);
  kit.Run(0.2);
  EXPECT_TRUE(a->GetBool("Shooting"));
  Destroy(&e->gameObject());
  kit.Run(0.2);
  EXPECT_FALSE(a->GetBool("Shooting"));
  EXPECT_FLOAT_EQ(g->transform().Find("Gun/Barrel")->localScale().x, 1) << "back at rest";
}

TEST_F(TurretTest, RangeRingFadesInWhileInRangeAndOutAfter) {
  Spaceship* ship = MakeGunship();
  GameObject* ringObject = kit.scene().CreateGameObject("Ring");
  // Kept inactive while the components are added and sprite is assigned, so the ring starts up
  // with its renderer already in place.
  ringObject->SetActive(false);
  auto* shape = ringObject->AddComponent<ShapeRenderer>();
  shape->color = Color(0.5f, 1, 1, 0.8f);
  auto* ring = ringObject->AddComponent<PlayerRangeAttack>();
  ring->sprite = shape;
  ringObject->SetActive(true);
  ship->detector->onFoundTargets.Add(ring, &PlayerRangeAttack::ReceiveTargets);
  kit.Frame();
  EXPECT_FLOAT_EQ(shape->color.a, 0) << "starts invisible";
  Spaceship* e = kit.MakeShip("E", Vec3(0, 0, 5), "Enemy", 1e6f);
  // Steps to the very frame in which a scan reports the target, so the fade is timed from there.
  // The limit of 12 frames ends the loop if no report comes.
  for (int i = 0; i < 12 && !ring->isInRange(); ++i) kit.Frame();  // the next scan finds it
  ASSERT_TRUE(ring->isInRange());
  kit.Run(0.3);
  // Half of the authored alpha 0.8 after 0.3 s means a full fade takes 0.6 s. Alpha then moves
  // 1.33 per second, so the tolerance of 0.025 allows about 0.019 s of error.
  EXPECT_NEAR(shape->color.a, 0.4f, 0.025f) << "half visible 0.3 s after (within a frame)";
  // Brings the total to 0.8 s, past the 0.6 s fade, so this also checks that alpha stops at the
  // authored 0.8 and does not climb on to 1.
  kit.Run(0.5);
  EXPECT_NEAR(shape->color.a, 0.8f, 1e-5f);
  Destroy(&e->gameObject());
  for (int i = 0; i < 12 && ring->isInRange(); ++i) kit.Frame();
  ASSERT_FALSE(ring->isInRange());
  kit.Run(0.6);
  EXPECT_NEAR(shape->color.a, 0, 1e-5f);
}

}  // namespace
