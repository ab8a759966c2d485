// Player: the one player object, registered as PLAYER. It carries the current hull as a child
// and flies it: every frame its heading turns towards the stick and it moves along the heading at
// the hull's speed. It dashes, exchanges the hull at unlock levels, and enters Lose when the
// hull's health reaches 0. Its object holds position and heading; the hull below only banks.
#pragma once

#include "foundation/SoundCue.h"

#include <memory>
#include <utility>
#include <vector>

#include "foundation/VTBehaviour.h"
#include "foundation/VtEvent.h"
#include "player/InputArea.h"
#include "runtime/core/Fields.h"

class APlanet;
class Interactor;
class Entity;
class PlayerRangeAttack;
class PlayerUpgrades;
class Spaceship;
class Template;
class Timer;
class XPBehaviour;

class Player : public VTBehaviour {
  COMPONENT(Player)

 public:
  /// Seconds of a dash, and its speed as a multiple of the hull's top speed.
  static constexpr float DASH_TIME = 0.3f;
  static constexpr float DASH_SPEED_FACTOR = 5.0f;

  /// The hulls in order of unlocking; entry 0 is the starting hull.
  std::vector<const Template*> spaceships;
  /// The planets (and other interactables) in reach; authored.
  Ref<Interactor> interactor;
  /// The range ring, fed by each hull's detector.
  Ref<PlayerRangeAttack> rangeAttack;
  /// The owned upgrades: dropped at Home, re-applied to every new hull.
  Ref<PlayerUpgrades> upgrades;
  /// The experience tracker whose level changes exchange hulls and rescale the stats.
  Ref<XPBehaviour> xpBehaviour;
  /// Heard when a dash starts, at each new level, and when the hull is exchanged (instead of
  /// the level's sound).
  SoundCue dashSound;
  SoundCue levelUpSound;
  SoundCue hullExchangeSound;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnUpdate() override;

  Spaceship* spaceship() const;
  bool canMove = true;
  /// Dash capacity (0: no dash); the HUD's dash button listens.
  VtEvent<int> maxDashHandle;
  int maxDash() const { return maxDashHandle.Value(); }
  void SetMaxDash(int value) { maxDashHandle.SetValue(value); }
  bool dashing() const { return _dashing; }

  /// The joystick listener: steering direction in screen axes and its phase.
  void OnInputChanged(Vec2 direction, InputArea::State state);
  /// Starts a dash of 0.3 s unless one runs. The HUD's dash button calls it (keys and pads
  /// press that button), so every dash spends a charge.
  void Dash();
  /// Stops the ship on `planet` (no steering, speed 0) and tells the planet it was landed on.
  /// The planet menu gives movement back when it closes.
  void LandOnPlanet(APlanet* planet);
  /// Interacts with the first interactable in reach (the HUD's interact button calls this).
  void Interact();
  /// Exchanges the hull for a copy of `ship` (shrink and grow, stats and effects handed over,
  /// full heal, upgrades re-applied, camera framing).
  void SetSpaceship(const Template* ship);
  /// Gives the list of effects handed from hull to hull room for `count`, so an exchange
  /// mid-game takes no heap for it.
  void ReserveCarriedEffects(size_t count) { _carried.reserve(count); }
  /// The level listener: may exchange the hull at the next hull's exact unlock level.
  void OnLevelChanged(int level);

  /// The player's level as last told by the tracker (1 until told otherwise, and from Home on).
  int level() const { return _level; }
  /// World units flown since the program started.
  double distanceFlown() const { return _distance; }
  /// Index of the current hull in `spaceships`.
  int currentShip() const { return _currentShip; }

 private:
  void OnStateChanged(int state);
  void OnHealthChanged(float health);
  void Fly();

  Ref<Spaceship> _spaceship;
  Vec3 _direction{0};
  int _currentShip = 0;
  bool _dashing = false;
  int _level = 1;
  std::string _hullName;  // of the hull set last, kept after it is destroyed
  double _distance = 0;
  std::shared_ptr<Timer> _dashTimer;
  std::vector<std::pair<Entity*, const Template*>> _carried;  // SetSpaceship's, kept for reuse
};
