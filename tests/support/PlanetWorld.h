// A small world for the planet tests: the game controller, timers, a player whose hull is a
// circle of radius 1 with the player's interactor, a camera rig that frames the player like the
// game's, and a planet manager whose pool holds one probe planet (reach radius 7).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "planets/APlanet.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

class Camera;
class CameraNoise;
class Game;
class Interactor;
class PlanetManager;
class Player;
class Spaceship;

/// A planet that counts its landings instead of opening a menu.
class ProbePlanet : public APlanet {
  COMPONENT(ProbePlanet)

 public:
  int landings = 0;
  void PlanetEffect() override { ++landings; }
};

/// A component that counts what a trigger tells it.
class TriggerProbe : public Component {
  COMPONENT(TriggerProbe)

 public:
  int enters = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
};

class PlanetWorld {
 public:
  /// Reach radius of the probe planet, world units.
  static constexpr float REACH = 7;
  /// Layer of the planet templates (other objects stay on layer 0).
  static constexpr int LAYER = 4;

  explicit PlanetWorld(uint64_t seed = 1, int minPlanets = 6);
  ~PlanetWorld();

  /// Runs frames of 1/60 s for `seconds` (rounded to whole frames).
  void Run(double seconds);
  /// One frame of 1/60 s.
  void Step();

  /// A planet template JSON: `component` at the root with a trigger of radius REACH, a "Model"
  /// child with a "Body" child, no explosion.
  static Json PlanetJson(const std::string& component);
  /// Loads `json` as a template kept alive by the world.
  const Template& Keep(const Json& json, const std::string& label);
  /// Makes a planet of `t` under the manager at `position`.
  APlanet* Spawn(const Template& t, const Vec3& position);
  APlanet* SpawnProbe(const Vec3& position) { return Spawn(*probe, position); }
  /// A plain object with a collider of `radius` (a trigger if asked) at `position`.
  GameObject* Obstacle(const Vec3& position, float radius, bool trigger = false);

  /// Puts the player (and its hull) at `position`, facing along +z.
  void MovePlayer(const Vec3& position);
  /// The point the range check measures from: 40 units ahead of the player.
  Vec3 Ahead() const;
  /// Live planets of the manager.
  int PlanetCount() const;

  Runtime rt;
  Game* game = nullptr;
  Player* player = nullptr;
  Interactor* interactor = nullptr;
  PlanetManager* manager = nullptr;
  Camera* camera = nullptr;
  CameraNoise* noise = nullptr;
  const Template* probe = nullptr;
  const Template* blast = nullptr;

 private:
  std::vector<std::unique_ptr<Template>> _templates;
};
