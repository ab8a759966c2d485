/*
 * Starts the shipped scene without a window and drives it by frames, taps or scripts. Construction
 * follows a fixed order: asset root, layers, physics settings and preferences are in place before
 * the runtime and scene that read them. One frame is then run so that a test meets a started
 * scene. The destructor undoes the process-wide settings.
 */
#include "GameFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include "game/Game.h"
#include "runtime/core/Assets.h"

#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsConfig.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

RealScene::RealScene(uint64_t seed, const std::filesystem::path& dataDir) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  Assets::Clear();
  Json layers = Assets::ReadJson("Config/Layers");
  Layers::Set(layers["layers"].get<std::vector<std::string>>());
  PhysicsConfig::LoadAsset();
  _prefs = std::make_unique<Preferences>((dataDir.empty() ? _data.path() : dataDir) /
                                         "preferences.json");
  Preferences::SetCurrent(_prefs.get());
  RuntimeOptions options;
  options.seed = seed;
  _runtime = std::make_unique<Runtime>(options);
  _renderer = Renderer::AddHeadless(*_runtime);
  _renderer->SetDrawEveryFrame(false);
  Assets::TryLoadTemplate("Scenes/Main")->InstantiateAsScene(_runtime->scene());
  Run(1.0 / 60);
}

RealScene::~RealScene() {
  // The runtime is destroyed while the preferences are still current, so objects that use them
  // during teardown find a live store.
  _runtime.reset();
  Preferences::SetCurrent(nullptr);
  Physics::ClearStartSettings();  // the next test's runtime starts from the defaults
}

Game& RealScene::game() {
  return *VTBehaviour::game();
}

void RealScene::Run(double seconds) {
  // Rounded to the nearest frame: 0.5 s gives 30 ticks, and a request shorter than half a frame
  // gives none.
  for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) _runtime->Tick(1.0 / 60);
}

bool RealScene::Tap(const std::string& name) {
  EventSystem* events = EventSystem::current();
  Button* button = events ? events->FindButton(name) : nullptr;
  if (!button) return false;
  Vec2 at = button->GetComponent<RectTransform>()->ScreenCenter();
  events->PointerDown(0, at);
  // A frame runs between press and release, so they are seen as two separate moments, and another
  // runs afterwards so that the click's effects have happened on return.
  _runtime->Tick(1.0 / 60);
  events->PointerUp(0, at);
  _runtime->Tick(1.0 / 60);
  return true;
}

bool RealScene::Play(const std::string& lines) {
  std::string error;
  std::optional<InputScript> script = InputScript::Parse(lines, "test.jsonl", error);
  EXPECT_TRUE(script) << error;
  Input* input = Input::current();
  if (!script || !input) return false;
  input->Play(std::move(*script));
  return true;
}
