// A small fight scene for combat, enemy and HUD tests: a runtime with the timers, the damage
// resolver (with a floating-number template), the game state controller, a camera rig whose
// shakes can be read, and helpers to write assets and make ships. Assets are read from a
// temporary folder the test writes into.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"

class CameraNoise;
class DamageHandler;
class Game;
class Player;
class Spaceship;
class Template;

class CombatScene {
 public:
  static constexpr double STEP = 1.0 / 60;

  CombatScene();
  ~CombatScene();

  Runtime& runtime() { return *_rt; }
  Scene& scene() { return _rt->scene(); }
  /// Runs frames of STEP for `seconds`.
  void Run(double seconds);
  /// One frame of STEP.
  void Frame() { _rt->Tick(STEP); }

  /// Writes assets/<path>.json into the test's assets folder.
  void WriteAsset(const std::string& path, const std::string& json);
  /// Loads a template from inline JSON; kept alive with the scene.
  const Template& MakeTemplate(const std::string& json, const std::string& label);
  /// A ship object at `position` on `layer` ("Player" or "Enemy"): a Spaceship with
  /// `maxHealth`, a collider of `radius`, and whatever extra components JSON is given.
  Spaceship* MakeShip(const std::string& name, const Vec3& position, const char* layer,
                      float maxHealth = 100, const std::string& extraComponents = "",
                      float radius = 1);
  /// Registers a player whose hull is a ship of `maxHealth` at the origin (Player layer).
  Spaceship* MakePlayer(float maxHealth = 100);
  /// Writes `state` into the game state controller.
  void SetState(int state);
  /// Draws nothing until the first draw of the generator is within [lo, hi]; the next
  /// Random::value() is then in that range.
  static void SeedFirstDraw(float lo, float hi);

  Game* game = nullptr;
  DamageHandler* handler = nullptr;
  CameraNoise* noise = nullptr;
  Player* player = nullptr;

 private:
  TempDir _dir;
  std::filesystem::path _previousRoot;
  LogCapture _log;
  std::unique_ptr<Runtime> _rt;
  std::vector<std::unique_ptr<Template>> _templates;
};
