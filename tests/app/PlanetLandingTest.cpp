// Landing on a planet in the real scene, played through input scripts as a player would: steer
// into the nearest healing planet, press the interact key, tap Heal, and watch the planet go.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "GameFixture.h"
#include "enemies/AEnemy.h"
#include "enemies/EnnemiesManager.h"
#include "game/Game.h"
#include "planets/HealingPlanet.h"
#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/Camera.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"
#include "runtime/ui/Button.h"
#include "tests/support/ScriptedPlay.h"
#include "ui/BInteract.h"
#include "ui/HealthHealUI.h"
#include "ui/MenuPlanet.h"

namespace {

using scripted::FRAME;
using scripted::RunUntil;

void PlayScript(const std::vector<std::string>& lines) {
  scripted::PlayScript(lines, "landing.jsonl");
}

HealingPlanet* NearestHealingPlanet(const PlanetManager& manager, const Vec3& from) {
  HealingPlanet* best = nullptr;
  for (const Ref<APlanet>& p : manager.currentPlanets()) {
    auto* h = dynamic_cast<HealingPlanet*>(p.Get());
    if (h && (!best || glm::distance(h->transform().position(), from) <
                           glm::distance(best->transform().position(), from)))
      best = h;
  }
  return best;
}

/// A drag line that points the stick from the reference-screen point (624, 900) at `target`.
std::string AimAt(const Vec3& from, const Vec3& target, double in) {
  Vec2 d = glm::normalize(Vec2(target.x - from.x, target.z - from.z)) * 300.0f;
  std::ostringstream line;
  line << "{\"in\":" << in << ",\"drag\":[" << 624 + d.x << "," << 900 + d.y << "]}";
  return line.str();
}

TEST(PlanetLanding, SteerInPressInteractHealAndThePlanetGoes) {
  // A seed whose first field holds a healing planet (the pool has other kinds too).
  std::unique_ptr<RealScene> scene;
  HealingPlanet* target = nullptr;
  for (uint64_t seed = 1; seed < 20 && !target; ++seed) {
    scene = std::make_unique<RealScene>(seed);
    PlayScript({R"({"in":0.05,"click":"Play"})"});
    scene->Run(0.3);
    ASSERT_EQ(scene->game().state(), Game::States::Playing);
    auto* manager = scene->runtime().scene().FindObjectOfType<PlanetManager>();
    ASSERT_NE(manager, nullptr);
    target = NearestHealingPlanet(*manager, VTBehaviour::player()->transform().position());
  }
  ASSERT_NE(target, nullptr);
  Player& player = *VTBehaviour::player();
  Spaceship& ship = *player.spaceship();
  ship.Damage(50);
  BInteract* button = scene->runtime().scene().FindObjectOfType<BInteract>();
  MenuPlanet* menu = MenuPlanet::Of(&scene->game());
  ASSERT_TRUE(button && menu);
  EXPECT_FALSE(button->bInteract->gameObject().activeInHierarchy());

  // Steer: a finger down on the touch area, dragged towards the planet, re-aimed twice a second.
  Vec3 at = target->transform().position();
  PlayScript({R"({"in":0.02,"down":[624,900]})", AimAt(player.transform().position(), at, 0.05)});
  Ref<HealingPlanet> ref(target);
  bool inReach = false;
  for (int i = 0; i < 120 && !inReach && ref; ++i) {
    inReach = RunUntil(*scene, 0.5, [&] {
      return player.interactor->count() > 0 && player.interactor->Current() == ref.Get();
    });
    if (!inReach) PlayScript({AimAt(player.transform().position(), at, 0.0)});
  }
  ASSERT_TRUE(inReach) << "never reached the planet";
  EXPECT_TRUE(button->bInteract->gameObject().activeInHierarchy()) << "the interact button shows";

  // The interact key lands: the ship stops, the game freezes, the heal panel opens.
  PlayScript({R"({"in":0.02,"key":"e"})"});
  ASSERT_TRUE(RunUntil(*scene, 0.5, [&] { return menu->gameObject().activeSelf(); }));
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(player.canMove);
  EXPECT_EQ(ship.GetSpeed(), 0);
  EXPECT_TRUE(menu->HealthBarUI->gameObject().activeSelf());

  // Tap Heal once the menu has grown.
  float before = ship.health();
  PlayScript({R"({"in":0.05,"up":[624,900]})", R"({"in":0.9,"click":"Heal"})"});
  ASSERT_TRUE(RunUntil(*scene, 1.5, [&] { return ship.health() != before; }));
  EXPECT_FLOAT_EQ(ship.health(), before + ship.maxHealth / 4);
  ASSERT_TRUE(RunUntil(*scene, 1.0, [&] { return !menu->gameObject().activeSelf(); }));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(player.canMove);

  // An enemy close by when the planet blows.
  AEnemy* enemy = EnnemiesManager::Instance()->SpawnEnemy(TypeEnemy::A);
  ASSERT_NE(enemy, nullptr);
  enemy->transform().SetPosition(at + Vec3(6, 0, 0));
  enemy->ship->SetHealth(1e6f);  // the ship's turrets would otherwise get there first
  Ref<AEnemy> enemyRef(enemy);

  // 1.1 s after the menu closed the planet is gone.
  scene->Run(1.0);
  EXPECT_TRUE(ref) << "still swelling 1.0 s after the menu closed";
  scene->Run(0.15);
  EXPECT_FALSE(ref) << "gone 1.1 s after";
  EXPECT_NE(scene->runtime().scene().Find("PlanetBlast(Clone)"), nullptr) << "and exploded";
  scene->Run(0.2);
  ASSERT_TRUE(enemyRef);
  EXPECT_GT(enemy->knockbackTimer, 0) << "the blast threw the enemy back";
  EXPECT_GT(glm::distance(enemy->transform().position(), at), 10);
}

// Flying a long curve through the field: every planet comes and goes out of sight.
TEST(PlanetLanding, PlanetsNeverAppearOrVanishOnScreen) {
  RealScene scene(3);
  PlayScript({R"({"in":0.05,"click":"Play"})", R"({"in":0.4,"down":[624,900]})",
              R"({"in":0.45,"drag":[760,1150]})", R"({"in":20,"drag":[400,1100]})",
              R"({"in":40,"drag":[624,600]})"});
  scene.Run(0.3);
  ASSERT_EQ(scene.game().state(), Game::States::Playing);
  auto* manager = scene.runtime().scene().FindObjectOfType<PlanetManager>();
  Camera* view = VTBehaviour::cam()->vtCamera.Get();
  ASSERT_TRUE(manager && view);
  auto onScreen = [&](const Vec3& p) {
    Vec3 v = view->WorldToViewportPoint(p);
    return v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
  };
  std::vector<std::pair<Ref<APlanet>, Vec3>> known;
  int appeared = 0, vanished = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    scene.runtime().Tick(FRAME);
    for (auto it = known.begin(); it != known.end();) {
      if (it->first) {
        it->second = it->first->transform().position();
        ++it;
        continue;
      }
      EXPECT_FALSE(onScreen(it->second)) << "a planet vanished in view at frame " << frame;
      ++vanished;
      it = known.erase(it);
    }
    for (const Ref<APlanet>& p : manager->currentPlanets()) {
      bool seen = false;
      for (auto& [ref, at] : known) seen = seen || ref == p;
      if (seen) continue;
      EXPECT_FALSE(onScreen(p->transform().position()))
          << "a planet appeared in view at frame " << frame;
      known.emplace_back(p, p->transform().position());
      ++appeared;
    }
  }
  EXPECT_GT(appeared, 8) << "the field renewed itself along the way";
  EXPECT_GT(vanished, 4);
  EXPECT_GT(VTBehaviour::player()->distanceFlown(), 500);
}

}  // namespace
