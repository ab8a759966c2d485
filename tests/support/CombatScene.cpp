/*
 * Builds a runtime in code, piece by piece, instead of loading a scene. The constructor points
 * Assets at the temporary folder and sets the layers first, then adds timers, game, cameras and
 * damage handler, and runs one frame so that start steps are done before a test begins. Ships come
 * from JSON text turned into templates, which the scene owns for as long as objects may refer to
 * them. The destructor puts the asset root back, since that is shared by the whole process.
 */
#include "CombatScene.h"

#include <nlohmann/json.hpp>

#include "combat/DamageHandler.h"
#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "player/Cam.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Random.h"
#include "runtime/core/Template.h"

namespace {
const char* const FLOATING_TEXT = R"({ "name": "FloatingText", "scale": 0.01, "components": [
  { "type": "RectTransform", "sizeDelta": [600, 400] },
  { "type": "Canvas", "renderMode": "WorldSpace" },
  { "type": "FloatingText", "direction": [0, 100, 0], "time": 0.5, "fadeTime": 0.25,
    "fadeDelay": 0.5, "tmp": "Label", "canvas": "." } ],
  "children": [ { "name": "Label", "components": [
    { "type": "RectTransform" }, { "type": "Text", "text": "" } ] } ] })";
}  // namespace

CombatScene::CombatScene() {
  _previousRoot = Assets::Root();
  Assets::SetRoot(_dir.path());
  Assets::Clear();
  // Names map to layers through this list, so it has to be set before any template or object asks
  // for "Player" or "Enemy".
  Layers::Set({"Default", "UI", "Player", "Enemy", "Planet", "Pickup", "Projectile", "Debris"});
  _rt = std::make_unique<Runtime>();
  Scene& s = scene();
  s.CreateGameObject("Timers")->AddComponent<TimerManager>();
  game = s.CreateGameObject("Game")->AddComponent<Game>();

  GameObject* v = s.CreateGameObject("vcam");
  v->AddComponent<FollowCamera>();
  noise = v->AddComponent<CameraNoise>();
  GameObject* c = s.CreateGameObject("Cam");
  // The object is inactive while vCam is assigned, so that Cam does not wake with an empty camera.
  // The damage handler below is built in the same way.
  c->SetActive(false);
  c->AddComponent<Cam>()->vCam = v->GetComponent<FollowCamera>();
  c->SetActive(true);

  GameObject* h = s.CreateGameObject("DamageHandler");
  h->SetActive(false);
  handler = h->AddComponent<DamageHandler>();
  handler->critColor = Color(1, 0.8f, 0.1f, 1);
  handler->settings = {{Damage::Type::Normal, Color(1, 1, 1, 1)},
                       {Damage::Type::Fire, Color(1, 0.5f, 0.2f, 1)},
                       {Damage::Type::Poison, Color(0.4f, 1, 0.4f, 1)}};
  // The template is held through a unique_ptr, so this address stays valid when later templates
  // make the vector grow.
  handler->floatingText = &MakeTemplate(FLOATING_TEXT, "FloatingText");
  h->SetActive(true);
  Frame();  // start steps: the game enters Home
}

CombatScene::~CombatScene() {
  // The runtime goes first because its objects may still point to templates. Left to member order,
  // the templates would be destroyed before it, being declared after it.
  _rt.reset();
  _templates.clear();
  Assets::Clear();
  Assets::SetRoot(_previousRoot);
}

void CombatScene::Run(double seconds) {
  // Adding 0.5 rounds to the nearest whole frame. For 0.75 s the quotient is about 45, and plain
  // truncation could give 44 if it came out just below.
  for (int i = 0, n = static_cast<int>(seconds / STEP + 0.5); i < n; ++i) Frame();
}

void CombatScene::WriteAsset(const std::string& path, const std::string& json) {
  _dir.Write(path + ".json", json);
}

const Template& CombatScene::MakeTemplate(const std::string& json, const std::string& label) {
  _templates.push_back(Template::FromJson(nlohmann::json::parse(json), label));
  return *_templates.back();
}

Spaceship* CombatScene::MakeShip(const std::string& name, const Vec3& position, const char* layer,
                                 float maxHealth, const std::string& extraComponents,
                                 float radius) {
  // The name and layer are pasted in without escaping, so they must not contain quotes or
  // backslashes. Extra components are one or more JSON objects separated by commas, with no
  // leading comma, since it is added here.
  std::string json = R"({ "name": ")" + name + R"(", "layer": ")" + layer +
                     R"(", "components": [ { "type": "Spaceship", "maxHealth": )" +
                     std::to_string(maxHealth) + R"( }, { "type": "SphereCollider", "radius": )" +
                     std::to_string(radius) + " }" +
                     (extraComponents.empty() ? "" : ", " + extraComponents) + "] }";
  const Template& t = MakeTemplate(json, name);
  GameObject* go = Instantiate(t, position, mathf::IDENTITY);
  return go->GetComponent<Spaceship>();
}

Spaceship* CombatScene::MakePlayer(float maxHealth) {
  const Template& hull = MakeTemplate(
      R"({ "name": "Hull", "layer": "Player", "components": [ { "type": "Spaceship", "maxHealth": )" +
          std::to_string(maxHealth) + R"( }, { "type": "SphereCollider", "radius": 1 } ] })",
      "Hull");
  GameObject* p = scene().CreateGameObject("Player");
  p->layer = Layers::NameToLayer("Player");
  player = p->AddComponent<Player>();
  player->SetSpaceship(&hull);
  return player->spaceship();
}

void CombatScene::SetState(int state) {
  game->SetState(static_cast<Game::States>(state));
}

void CombatScene::SeedFirstDraw(float lo, float hi) {
  // Seeds are tried from 1 upwards, so the same range gives the same seed on every run. A range
  // that no draw can reach would loop forever.
  for (uint64_t seed = 1;; ++seed) {
    Random::InitState(seed);
    const float r = Random::value();
    if (r >= lo && r <= hi) {
      // The trial draw has moved the generator on, so it is seeded again to make the accepted
      // value come next.
      Random::InitState(seed);
      return;
    }
  }
}
