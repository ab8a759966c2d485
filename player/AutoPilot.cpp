/*
 * Plays the game through simulated pointer input, tapping buttons and dragging a held finger to
 * steer. OnUpdate acts by game state: it taps through menus, uses an open planet menu, or calls
 * Fly. Fly looks around and picks a planet once per `thinkInterval`, gets a heading from `brain`,
 * and tries to land and refreshes the finger each time it runs. `_target` and `_skipped` carry
 * planet decisions between frames until a state change clears them.
 */
#include "player/AutoPilot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "combat/Detector.h"
#include "foundation/VTBehaviour.h"
#include "game/Game.h"
#include "game/ResourcesManager.h"
#include "loot/CurrencySO.h"
#include "loot/XPBehaviour.h"
#include "planets/HealingPlanet.h"
#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "planets/UpgradePlanet.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "ui/BDash.h"
#include "ui/HealthHealUI.h"
#include "ui/MenuPlanet.h"
#include "ui/UpgradesPlanetUI.h"
#include "upgrades/PlayerUpgrades.h"
#include "upgrades/RaritySO.h"
#include "upgrades/UpgradesManager.h"

REGISTER_COMPONENT(AutoPilot, 0);

namespace {
// Drops the height: world x and z become the x and y of the steering plane.
Vec2 Flat(const Vec3& v) {
  return {v.x, v.z};
}

// An upgrade without a rarity gets the highest possible cost, which puts it out of reach of
// ordinary balances.
int CostOf(const UpgradeSO* upgrade) {
  const RaritySO* rarity = UpgradesManager::RarityOf(upgrade);
  return rarity ? rarity->costPoint : INT_MAX;
}

// Stays at INT_MAX when no rarity is known, so shops not yet visited then look unaffordable.
int CheapestRarity() {
  ResourcesManager* r = VTBehaviour::resourcesManager();
  int cheapest = INT_MAX;
  if (r)
    for (const RaritySO* rarity : r->rarities)
      if (rarity) cheapest = std::min(cheapest, rarity->costPoint);
  return cheapest;
}

int Points(const Player& p) {
  const XPBehaviour* xp = p.xpBehaviour.Get();
  return xp && xp->upoint ? xp->upoint->amount() : 0;
}

bool Visible(const Button* b) {
  return b && b->IsInteractable() && EventSystem::IsVisible(*b);
}
}  // namespace

void AutoPilot::Describe(Fields& f) {
  Component::Describe(f);
  f.Range("menuDelay", menuDelay, 0, 60);
  f.Range("tapDelay", tapDelay, 0, 60);
  f("touchPoint", touchPoint);
  f.Range("dragDistance", dragDistance, 0, 2688);
  f.Range("thinkInterval", thinkInterval, 0.01, 10);
  f.Range("scanRadius", scanRadius, 0, 1000);
  f.Range("pickupRadius", pickupRadius, 0, 1000);
  f("enemyLayers", enemyLayers);
  f("pickupLayers", pickupLayers);
  f.Range("planetRadius", planetRadius, 0, 10000);
  f.Range("savePoints", savePoints, 0, 1000000);
  f.Range("lowHealth", lowHealth, 0, 1);
  f.Range("dashHit", dashHit, 0, 10);
  f.Range("hitWindow", hitWindow, 0.01, 60);
  f.Range("runs", runs, 0, 1000000);
  f("brain", brain);
}

APlanet* AutoPilot::target() const {
  return _target.Get();
}

void AutoPilot::OnUpdate() {
  Game* game = VTBehaviour::game();
  if (!game) return;
  const int state = static_cast<int>(game->state());
  // Handled before the clocks advance, so the menu delay is measured from the new state.
  if (state != _state) OnStateChanged(state);
  // Menus wait in real time: the game clock may be stopped behind them.
  _stateClock += Time::unscaledDeltaTime();
  _tapClock += Time::unscaledDeltaTime();
  switch (game->state()) {
    case Game::States::Home:
      TapMenuButton("Play");
      break;
    case Game::States::Lose:
      // OnStateChanged has already counted this loss: with `runs` at 3, the third loss quits. A
      // value of 0 retries without end.
      if (runs > 0 && _losses >= runs) {
        if (Runtime* rt = Runtime::Current()) rt->RequestQuit();
      } else {
        TapMenuButton("Retry");
      }
      break;
    case Game::States::Win:
      TapMenuButton("Next");
      break;
    case Game::States::Playing:
      if (game->paused()) {
        // The steering finger must be up before a menu is tapped, or the drag would go on behind
        // it.
        Lift();
        TapMenuButton("Resume");
      } else if (MenuPlanet* menu = MenuPlanet::Of(game);
                 menu && menu->gameObject().activeInHierarchy()) {
        Lift();
        UsePlanetMenu(*menu);
      } else {
        Fly(Time::deltaTime());
      }
      break;
    case Game::States::None:
      break;
  }
}

void AutoPilot::OnStateChanged(int state) {
  _state = state;
  _stateClock = 0;
  _thinkIn = 0;
  _target = nullptr;
  _skipped.clear();
  // A negative value means no reading yet, so the first health of a new run is not compared with
  // the last of the old one.
  _lastHealth = -1;
  _recentLoss = 0;
  Lift();
  // Counted on entering the state, so a loss screen shown for many frames is one loss.
  if (state == static_cast<int>(Game::States::Lose)) ++_losses;
}

void AutoPilot::OnDisable() {
  // Without this the event system would keep a pressed pointer that nobody releases.
  Lift();
}

void AutoPilot::TapMenuButton(const char* label) {
  if (_stateClock < menuDelay) return;
  // The delay restarts only after a tap that went through; a button that is not ready is tried
  // again next frame.
  if (Tap(label)) _stateClock = 0;
}

bool AutoPilot::Tap(const char* label) {
  EventSystem* events = EventSystem::current();
  Button* button = events ? events->FindButton(label) : nullptr;
  // Not shown yet (or not interactable while it animates in): try again next frame.
  if (!button || !button->interactable()) return false;
  events->ClickAt(*button, TAP_POINTER_ID);
  // Restarts the pause that UsePlanetMenu leaves between two taps.
  _tapClock = 0;
  return true;
}

// ---- Flying ------------------------------------------------------------------------------------

void AutoPilot::Fly(float dt) {
  // With the clock stopped there is nothing to steer, and the hit and think timers must not move.
  if (dt <= 0) return;
  Player* p = VTBehaviour::player();
  if (!p || !p->spaceship()) return;
  WatchHits(*p, dt);
  _thinkIn -= dt;
  if (_thinkIn <= 0) {
    // Adds the interval instead of setting it, which carries the overshoot: at -0.02 with an
    // interval of 0.1, the next thought comes after 0.08 seconds.
    _thinkIn += thinkInterval;
    Look(*p);
    ChooseTarget(*p);
    if (APlanet* planet = _target.Get()) {
      _senses.planet = true;
      _senses.toPlanet = Flat(planet->transform().position()) - _senses.position;
    }
    // Screen up is world +z and screen right world +x while the camera looks down the z axis.
    _heading = brain.Steer(_senses, thinkInterval);
  }
  // Outside the thinking step, so a planet coming into reach is noticed without waiting for the
  // next thought.
  TryLand(*p);
  PressFinger();
}

void AutoPilot::Look(const Player& p) {
  const Vec3 at = p.transform().position();
  PilotSenses s;
  s.position = Flat(at);
  // The tiny offset keeps normalize from dividing by zero when the ship's forward has no
  // horizontal part.
  s.forward = glm::normalize(Flat(p.transform().forward()) + Vec2(0, 1e-6f));
  const Spaceship* ship = p.spaceship();
  if (ship && ship->detector) s.range = ship->detector->radius;
  float nearest = INFINITY;
  const int enemies = Physics::OverlapSphere(at, scanRadius, _found.data(), SEEN, enemyLayers);
  for (int i = 0; i < enemies; ++i) {
    const Vec2 d = Flat(_found[i]->transform().position()) - s.position;
    // The floor avoids a division by zero for an enemy right on top of the ship. The push has a
    // strength of range / l: with a range of 10 it is 2 at 5 units, 1 at 10, and nothing from 20
    // on.
    const float l = std::max(glm::length(d), 0.1f);
    if (l < nearest) nearest = l, s.nearestEnemy = d;
    // Closer enemies push harder; those past twice the range hardly at all.
    if (l < 2 * s.range) s.threat -= d / (l * l) * s.range;
  }
  s.enemies = enemies;
  nearest = INFINITY;
  // Reuses `_found`, so the enemy loop has to be finished by now.
  const int pickups = Physics::OverlapSphere(at, pickupRadius, _found.data(), SEEN, pickupLayers,
                                             QueryTriggerInteraction::Collide);
  for (int i = 0; i < pickups; ++i) {
    const Vec2 d = Flat(_found[i]->transform().position()) - s.position;
    if (glm::length(d) < nearest) nearest = glm::length(d), s.nearestPickup = d, s.pickup = true;
  }
  _senses = s;
}

void AutoPilot::WatchHits(const Player& p, float dt) {
  const Spaceship* ship = p.spaceship();
  const float health = ship->health();
  // Only drops add up; healing just moves the reading that the next frame compares with.
  if (_lastHealth >= 0 && health < _lastHealth) _recentLoss += _lastHealth - health;
  _lastHealth = health;
  // Old hits fade: after `hitWindow` seconds about 37 percent of a loss is left, so quick hits add
  // up and slow ones do not.
  _recentLoss *= std::exp(-dt / hitWindow);
  if (ship->maxHealth <= 0 || _recentLoss < dashHit * ship->maxHealth) return;
  BDash* dash = DashButton();
  // Returns without clearing the loss, so a dash that becomes ready shortly after can still answer
  // it.
  if (!dash || dash->amount() <= 0 || !Visible(dash->button.Get())) return;
  if (EventSystem* events = EventSystem::current()) events->ClickAt(*dash->button, TAP_POINTER_ID);
  _recentLoss = 0;
}

// ---- Planets -----------------------------------------------------------------------------------

bool AutoPilot::WorthVisiting(const APlanet& planet, int points) const {
  if (planet.destroying()) return false;
  for (const Ref<APlanet>& s : _skipped)
    if (s.Get() == &planet) return false;
  // Planets that sell nothing are worth a visit regardless of points.
  const auto* shop = dynamic_cast<const UpgradePlanet*>(&planet);
  if (!shop) return true;
  // Offers are drawn on the first landing: until then any offer may be paid for.
  if (shop->upgrades.empty()) return points >= CheapestRarity();
  return BestOwnedOffer(shop->upgrades, points) >= 0;
}

PlanetManager* AutoPilot::Field() {
  // Looked up again only when the cached field is gone, which spares a scene search on each
  // thought.
  if (!_field) _field = gameObject().scene().FindObjectOfType<PlanetManager>();
  return _field.Get();
}

BDash* AutoPilot::DashButton() {
  if (!_dash) _dash = gameObject().scene().FindObjectOfType<BDash>(true);
  return _dash.Get();
}

APlanet* AutoPilot::NearestPlanet(const Player& p, bool healing, int points) {
  PlanetManager* field = Field();
  if (!field) return nullptr;
  const Vec3 at = p.transform().position();
  APlanet* best = nullptr;
  // Starting from the search radius means planets at or beyond it can never win.
  float bestDistance = planetRadius;
  for (const Ref<APlanet>& ref : field->currentPlanets()) {
    APlanet* planet = ref.Get();
    if (!planet || (dynamic_cast<HealingPlanet*>(planet) != nullptr) != healing) continue;
    const float d = glm::distance(planet->transform().position(), at);
    // The cheap distance test comes first, so offers are weighed only for planets that would win.
    if (d < bestDistance && WorthVisiting(*planet, points)) best = planet, bestDistance = d;
  }
  return best;
}

void AutoPilot::ChooseTarget(const Player& p) {
  const Spaceship* ship = p.spaceship();
  // With `lowHealth` 0.3 and a maximum of 100, health below 30 makes a healing planet the goal.
  // The ship is not tested here because Fly has checked it.
  const bool low = ship->maxHealth > 0 && ship->health() < lowHealth * ship->maxHealth;
  const int points = Points(p);
  APlanet* current = _target.Get();
  const bool healing = current && dynamic_cast<HealingPlanet*>(current);
  // Keep a planet that still serves; otherwise look for the one that serves best now.
  if (current && healing == low && WorthVisiting(*current, points)) return;
  _target = low ? NearestPlanet(p, true, points) : nullptr;
  // `savePoints` matters only when a new shop is chosen; one already targeted is kept above while
  // it has something affordable.
  if (!low && points >= savePoints) _target = NearestPlanet(p, false, points);
}

void AutoPilot::TryLand(const Player& p) {
  APlanet* planet = _target.Get();
  Interactor* reach = p.interactor.Get();
  // An interaction goes to the first entry in reach, so the tap waits until that entry is the
  // target.
  if (!planet || !reach || reach->count() == 0 || reach->Current() != planet) return;
  Tap("LAND");
}

void AutoPilot::UsePlanetMenu(MenuPlanet& menu) {
  if (menu.closing() || _tapClock < tapDelay) return;
  if (HealthHealUI* heal = menu.HealthBarUI.Get(); heal && heal->gameObject().activeInHierarchy()) {
    // Leaves when healing is not on offer or the tap fails, so the pilot does not get stuck in the
    // panel.
    if (!(Visible(heal->buttonHeal.Get()) && Tap("Heal"))) Tap("Leave");
    return;
  }
  if (UpgradesPlanetUI* shop = menu.StatsUI.Get(); shop && shop->gameObject().activeInHierarchy())
    Shop(*shop);
}

// Advances one tap per call: select the best card, buy it on a later call, then judge again with
// the new balance until nothing affordable is left.
void AutoPilot::Shop(UpgradesPlanetUI& shop) {
  const int balance = shop.currencyBuy ? shop.currencyBuy->amount() : 0;
  const int pick = BestOwnedOffer(shop.currentUpgrades(), balance);
  if (pick < 0) {
    // Noted before leaving, or ChooseTarget could steer straight back to the same shop.
    if (MenuPlanet* menu = shop.menuPlanet.Get())
      if (APlanet* planet = menu->planet()) _skipped.emplace_back(planet);
    Tap("Leave");
    return;
  }
  if (shop.chosen() != shop.currentUpgrades()[static_cast<size_t>(pick)]) {
    const char* cards[] = {"Card0", "Card1", "Card2"};
    // Labels exist for three cards only, so a higher index must not reach the array.
    if (pick < 3) Tap(cards[pick]);
    return;
  }
  Tap("Buy");
}

int AutoPilot::BestOffer(const std::vector<const UpgradeSO*>& offers, int balance,
                         const std::function<int(const UpgradeSO*)>& owned) {
  int best = -1;
  double bestValue = -1;
  for (size_t i = 0; i < offers.size(); ++i) {
    const int cost = CostOf(offers[i]);
    if (!offers[i] || cost > balance) continue;
    // Favours costly upgrades but discounts those already owned: cost 10 with one tier owned is
    // worth 5 and loses to an unowned one of cost 6. On a tie the earlier offer stays.
    const double value = cost / (1.0 + (owned ? owned(offers[i]) : 0));
    if (value > bestValue) best = static_cast<int>(i), bestValue = value;
  }
  return best;
}

int AutoPilot::BestOwnedOffer(const std::vector<const UpgradeSO*>& offers, int balance) {
  Player* p = VTBehaviour::player();
  const PlayerUpgrades* upgrades = p ? p->upgrades.Get() : nullptr;
  return BestOffer(offers, balance, [upgrades](const UpgradeSO* u) {
    // Without a player's upgrades every offer counts as unowned, which leaves cost alone to
    // decide.
    return upgrades ? upgrades->GetTierUpgrade(u) : 0;
  });
}

// ---- The finger --------------------------------------------------------------------------------

void AutoPilot::PressFinger() {
  EventSystem* events = EventSystem::current();
  if (!events) return;
  const Vec2 down = Canvas::ReferencePointToScreen(touchPoint);
  const Vec2 to = Canvas::ReferencePointToScreen(touchPoint + _heading * dragDistance);
  bool moved = !mathf::SameBits(to, _dragAt);
  if (!_fingerDown) {
    events->PointerDown(POINTER_ID, down);
    _fingerDown = true;
    // A fresh press has to be followed by a move, since the drag away from the touch point is what
    // carries the heading.
    moved = true;
  }
  // A finger held still sends nothing, as a real one: the heading changes only when the bot
  // thinks. A hull that is not under way (a new one after an exchange) is nudged again.
  const Player* p = VTBehaviour::player();
  const Spaceship* ship = p ? p->spaceship() : nullptr;
  if (!moved && ship && ship->status() == Spaceship::Status_e::Moving) return;
  events->PointerMove(POINTER_ID, to);
  _dragAt = to;
}

void AutoPilot::Lift() {
  // Makes repeated calls harmless, as menus call this every frame.
  if (!_fingerDown) return;
  _fingerDown = false;
  if (EventSystem* events = EventSystem::current()) {
    Vec2 at = Canvas::ReferencePointToScreen(touchPoint + _heading * dragDistance);
    events->PointerUp(POINTER_ID, at);
  }
}
