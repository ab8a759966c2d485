/*
 * Assembles the objects that planets depend on and steps them at a fixed rate. Templates are made
 * first, because the player and the manager are given pointers to them. Objects with references to
 * fill are built inactive and then activated, and a last step runs their start code. Tests then
 * place planets and obstacles, move the player and read back the manager's list.
 */
#include "PlanetWorld.h"

#include <nlohmann/json.hpp>

#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "runtime/camera/Camera.h"
#include "runtime/camera/CameraDirector.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/physics/SphereCollider.h"

// Registration lets the "type" text in a template's JSON create these classes, which PlanetJson
// relies on for "ProbePlanet".
REGISTER_COMPONENT(ProbePlanet, 0);
REGISTER_COMPONENT(TriggerProbe, 0);

namespace {
constexpr double STEP = 1.0 / 60;

Json HullJson() {
  return Json::parse(R"({ "name": "Hull", "components": [
      { "type": "Spaceship", "maxHealth": 100 }, { "type": "SphereCollider", "radius": 1 } ] })");
}
}  // namespace

Json PlanetWorld::PlanetJson(const std::string& component) {
  Json j = Json::parse(R"({ "components": [
      { "model": "Model", "planet": "Model/Body", "rotationA": [0, 0, 0],
        "rotationB": [0, 360, 0] },
      { "type": "SphereCollider", "isTrigger": true } ],
    "children": [ { "name": "Model", "children": [ { "name": "Body" } ] } ] })");
  // The code below fills components by position: entry 0 is the planet and entry 1 its trigger.
  // Changing the order of the literal would put the type and the radius on the wrong components.
  j["name"] = component;
  j["layer"] = LAYER;
  j["components"][0]["type"] = component;
  j["components"][1]["radius"] = REACH;
  return j;
}

const Template& PlanetWorld::Keep(const Json& json, const std::string& label) {
  _templates.push_back(Template::FromJson(json, label));
  return *_templates.back();
}

PlanetWorld::PlanetWorld(uint64_t seed, int minPlanets) : rt(RuntimeOptions{.seed = seed}) {
  Scene& s = rt.scene();
  const Template& hull = Keep(HullJson(), "Hull");
  blast = &Keep(Json{{"name", "Blast"}}, "Blast");
  Json planet = PlanetJson("ProbePlanet");
  probe = &Keep(planet, "Probe");
  // The effect is set on the template's own root component, before any planet is made from it,
  // because PlanetJson leaves it out.
  probe->root().GetComponent<APlanet>()->explosionFX = blast;

  game = s.CreateGameObject("Game")->AddComponent<Game>();
  s.CreateGameObject("Timers")->AddComponent<TimerManager>();

  GameObject* p = s.CreateGameObject("Player");
  // The player is inactive until its interactor and hull are assigned, so its start code finds
  // both.
  p->SetActive(false);
  player = p->AddComponent<Player>();
  interactor = p->AddComponent<Interactor>();
  player->interactor = interactor;
  player->spaceships.push_back(&hull);
  p->SetActive(true);

  GameObject* view = s.CreateGameObject("Main Camera");
  camera = view->AddComponent<Camera>();
  camera->fieldOfView = 50;
  view->AddComponent<CameraDirector>();
  GameObject* v = s.CreateGameObject("vcam");
  v->SetActive(false);
  auto* follow = v->AddComponent<FollowCamera>();
  // The camera follows the player's transform, so moving the player also moves what is in view.
  // The cameras, the rig and the shake source are joined here by hand, as no scene file does it.
  follow->follow = &p->transform();
  follow->fieldOfView = 50;
  follow->cameraDistance = 42;
  follow->pitch = 58;
  noise = v->AddComponent<CameraNoise>();
  v->SetActive(true);
  GameObject* c = s.CreateGameObject("Cam");
  c->SetActive(false);
  Cam* rig = c->AddComponent<Cam>();
  rig->vtCamera = camera;
  rig->brain = view->GetComponent<CameraDirector>();
  rig->vCam = follow;
  c->SetActive(true);

  GameObject* m = s.CreateGameObject("Planets");
  m->SetActive(false);
  manager = m->AddComponent<PlanetManager>();
  manager->planets.push_back({probe, 1});
  // The pool and the minimum are set while the manager is inactive, so its first update already
  // works with the test's values.
  manager->minPlanets = minPlanets;
  m->SetActive(true);
  Step();  // start steps: Home, the hull
}

PlanetWorld::~PlanetWorld() = default;

void PlanetWorld::Step() {
  rt.Tick(STEP);
}

void PlanetWorld::Run(double seconds) {
  // The half added before truncation rounds to whole frames: 0.1 s is 6 frames even if the
  // division comes out slightly under 6.
  for (int i = 0, n = static_cast<int>(seconds / STEP + 0.5); i < n; ++i) Step();
}

APlanet* PlanetWorld::Spawn(const Template& t, const Vec3& position) {
  // The planet is placed under the manager's transform. The result is null if the template has no
  // APlanet at its root.
  GameObject* go = Instantiate(t, position, mathf::IDENTITY, &manager->transform());
  return go->GetComponent<APlanet>();
}

GameObject* PlanetWorld::Obstacle(const Vec3& position, float radius, bool trigger) {
  GameObject* go = rt.scene().CreateGameObject("Obstacle");
  go->transform().SetPosition(position);
  auto* c = go->AddComponent<SphereCollider>();
  c->radius = radius;
  c->isTrigger = trigger;
  return go;
}

void PlanetWorld::MovePlayer(const Vec3& position) {
  player->transform().SetPositionAndRotation(position, mathf::IDENTITY);
}

Vec3 PlanetWorld::Ahead() const {
  // With the player at the origin and facing +z, this is (0, 0, 40). It turns with the player, so
  // call it again after a move.
  return player->transform().position() + player->transform().forward() * 40.0f;
}

int PlanetWorld::PlanetCount() const {
  return static_cast<int>(manager->currentPlanets().size());
}
