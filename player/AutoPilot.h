// AutoPilot: the bot behind --autoplay. It plays the whole loop through the doors a player
// uses: it taps the menu buttons (Play, Retry, Next, Resume), steers with a finger dragged on
// the touch area, taps the dash button when it is hit hard, flies to planets and taps LAND, and
// on a planet taps Heal, or a card and Buy. How it steers is its brain's affair (PilotBrain);
// what it looks at, which planet it goes for and what it buys is decided here. Every draw comes
// from the seeded generator and every clock is the game's, so a run with --seed repeats exactly.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "player/PilotBrain.h"
#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class APlanet;
class BDash;
class Button;
class Collider;
class Game;
class MenuPlanet;
class PlanetManager;
class Player;
class UpgradePlanet;
class UpgradesPlanetUI;
class UpgradeSO;

class AutoPilot : public Component {
  COMPONENT(AutoPilot)

 public:
  /// Pointer ids of the steering finger and of the tapping one; kept apart from the mouse,
  /// fingers and input scripts.
  static constexpr int POINTER_ID = 77;
  static constexpr int TAP_POINTER_ID = 78;
  /// Colliders one look can return, per kind.
  static constexpr int SEEN = 48;

  /// Real seconds a menu is shown before its button is tapped, and between two taps on a
  /// planet menu (its panels grow and its cards animate in real time).
  float menuDelay = 1;
  float tapDelay = 0.35f;
  /// Where the finger goes down, and how far it is dragged (reference pixels, origin
  /// bottom-left; past the joystick's reach, so the stick is fully deflected).
  Vec2 touchPoint{624, 900};
  float dragDistance = 260;
  /// Game seconds between two looks around.
  float thinkInterval = 0.1f;
  /// How far it looks for enemies and pickups (world units), and on which layers they are.
  float scanRadius = 40;
  float pickupRadius = 14;
  LayerMask enemyLayers;
  LayerMask pickupLayers;
  /// How far a planet may be to be flown to, world units.
  float planetRadius = 150;
  /// Upgrade points it saves up before it flies to an upgrade planet, so that rarer (dearer)
  /// offers come within reach.
  int savePoints = 0;
  /// Share of the hull's health below which it goes for a healing planet.
  float lowHealth = 0.45f;
  /// Share of the hull's health lost within `hitWindow` game seconds that makes it dash.
  float dashHit = 0.15f;
  float hitWindow = 1;
  /// Lost runs after which the bot stops and the program ends; 0 plays on for ever.
  int runs = 0;
  /// How it steers.
  PilotBrain brain;

  void Describe(Fields& f) override;
  void OnUpdate() override;
  void OnDisable() override;

  /// Direction the finger drags towards (x right, y up on the screen); zero while lifted.
  Vec2 steering() const { return _fingerDown ? _heading : Vec2(0); }
  /// The planet it is flying to, or none.
  APlanet* target() const;
  /// Runs lost so far.
  int losses() const { return _losses; }
  /// The offer of `offers` it would buy with `balance` points: among those it can pay for, the
  /// one whose price over (1 + the tier already owned) is highest — rarer upgrades and new ones
  /// first — the first of equals; -1 when none. `owned` gives the tier owned of an upgrade.
  static int BestOffer(const std::vector<const UpgradeSO*>& offers, int balance,
                       const std::function<int(const UpgradeSO*)>& owned);

 private:
  void OnStateChanged(int state);
  void TapMenuButton(const char* label);
  bool Tap(const char* label);
  void Fly(float dt);
  void Look(const Player& p);
  void ChooseTarget(const Player& p);
  bool WorthVisiting(const APlanet& planet, int points) const;
  /// BestOffer with the tiers the player owns.
  static int BestOwnedOffer(const std::vector<const UpgradeSO*>& offers, int balance);
  APlanet* NearestPlanet(const Player& p, bool healing, int points);
  void TryLand(const Player& p);
  void WatchHits(const Player& p, float dt);
  void UsePlanetMenu(MenuPlanet& menu);
  void Shop(UpgradesPlanetUI& shop);
  void PressFinger();
  void Lift();
  PlanetManager* Field();
  BDash* DashButton();

  int _state = -1;
  float _stateClock = 0;
  float _tapClock = 0;
  float _thinkIn = 0;
  int _losses = 0;
  Vec2 _heading{0, 1};
  bool _fingerDown = false;
  Vec2 _dragAt{0};  // where the steering finger was last moved to, screen pixels
  PilotSenses _senses;
  Ref<APlanet> _target;
  std::vector<Ref<APlanet>> _skipped;
  float _lastHealth = -1;
  float _recentLoss = 0;
  std::array<Collider*, SEEN> _found{};
  Ref<PlanetManager> _field;
  Ref<BDash> _dash;
};
