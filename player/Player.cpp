/*
 * Flies the ship and owns the hull it flies in. Stick events set a direction and the hull's
 * status; each frame Fly turns towards that direction and steps along the heading reached so far.
 * Returning to Home resets the run and builds the first hull, while level reports bring in later
 * ones. Both go through SetSpaceship, which hands stats and effects on and connects the new hull
 * to the health bar, range ring and camera. Health at zero or below moves the game to Lose.
 */
#include "player/Player.h"

#include "combat/Detector.h"
#include "combat/PlayerRangeAttack.h"
#include "combat/StatsManager.h"
#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "game/MenuGame.h"
#include "loot/XPBehaviour.h"
#include "planets/APlanet.h"
#include "planets/Interactor.h"
#include "player/Cam.h"
#include "player/Joystick.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Template.h"
#include "runtime/tween/Tweens.h"
#include "upgrades/PlayerUpgrades.h"

REGISTER_COMPONENT(Player, -1);

namespace {
// The old hull's shrinking and the new one's growing share this time, so during play they cross
// over.
constexpr float SWAP_TIME = 0.5f;
constexpr float CAMERA_GLIDE = 0.5f;
// Used both as the relative scale and as the seconds: a hull at scale 1 pulses towards 1.5 over
// half a second.
constexpr float LEVEL_PULSE = 0.5f;
}  // namespace

void Player::Describe(Fields& f) {
  f.Required("spaceships", spaceships);
  f("interactor", interactor);
  f("rangeAttack", rangeAttack);
  f("upgrades", upgrades);
  f("xpBehaviour", xpBehaviour);
  f("dashSound", dashSound);
  f("levelUpSound", levelUpSound);
  f("hullExchangeSound", hullExchangeSound);
}

Spaceship* Player::spaceship() const {
  return _spaceship.Get();
}

void Player::OnCreate() {
  VTBehaviour::OnCreate();
  PLAYER = this;
  if (Game* g = game()) {
    if (MenuGame* menu = g->menuGame.Get(); menu && menu->joystick)
      menu->joystick->onJoystickUpdated().Add(this, &Player::OnInputChanged);
    g->onStateChange().Add(this, [this](Game::States s) { OnStateChanged(static_cast<int>(s)); });
  }
  if (XPBehaviour* xp = xpBehaviour.Get())
    xp->levelHandle.AddListener(this, &Player::OnLevelChanged);
  // The stat tables reach the player's hull and level through these.
  Ref<Player> self(this);
  // These hooks are static and can outlive the player, so they fall back to no hull and level 1
  // once it is gone.
  StatsManager::playerShip = [self]() -> Entity* { return self ? self->spaceship() : nullptr; };
  StatsManager::playerLevel = [self] { return self ? self->level() : 1; };
  RunSummary::AddProvider([self] {
    if (!self) return;
    RunSummary::Set("distance", std::round(self->distanceFlown() * 100) / 100);
    // The last hull flown: a lost run's hull is gone by the time the summary is written.
    RunSummary::Set("hull", self->_hullName);
  });
}

void Player::OnStateChanged(int state) {
  if (state != static_cast<int>(Game::States::Home)) return;
  _currentShip = 0;
  canMove = true;
  _level = 1;
  // Upgrades go before the hull is built, because SetSpaceship refreshes the owned ones.
  if (PlayerUpgrades* owned = upgrades.Get()) owned->RemoveAllUpgrades();
  transform().SetPositionAndRotation(Vec3(0), mathf::IDENTITY);
  // A zero direction makes Fly leave the rotation alone until the stick sends a new one.
  _direction = Vec3(0);
  if (!spaceships.empty()) SetSpaceship(spaceships[0]);
}

void Player::OnInputChanged(Vec2 direction, InputArea::State state) {
  Spaceship* ship = spaceship();
  // While canMove is false every phase is dropped, Ended included, so _direction keeps its last
  // value.
  if (!canMove || !ship) return;
  // The stick's y becomes world z: (0.6, 0.8) turns into (0.6, 0, 0.8).
  _direction = Vec3(direction.x, 0, direction.y);
  switch (state) {
    case InputArea::State::Began:
      ship->ChangeStatus(Spaceship::Status_e::Moving);
      break;
    case InputArea::State::Executing:
      // A drag may arrive with its Began dropped, for example when canMove was still false at
      // touch-down. Testing for Idle starts the ship then, without setting Moving again on every
      // drag event.
      if (ship->status() == Spaceship::Status_e::Idle)
        ship->ChangeStatus(Spaceship::Status_e::Moving);
      break;
    case InputArea::State::Ended:
      // The ship keeps its heading and levels out its bank.
      _direction = transform().forward();
      ship->ChangeStatus(Spaceship::Status_e::Idle);
      break;
  }
}

void Player::OnUpdate() {
  Fly();
}

void Player::Fly() {
  Spaceship* ship = spaceship();
  if (!ship || !ship->settings) return;
  float dt = Time::deltaTime();
  // The heading is frozen during a dash, so it runs straight. Otherwise the turn is capped per
  // frame: an angularSpeed of 200 and a frame of 0.02 s allow a step of 4.
  if (_direction != Vec3(0) && !_dashing) {
    Quat look = mathf::LookRotation(_direction, mathf::UP);
    transform().SetRotation(
        mathf::RotateTowards(transform().rotation(), look, ship->settings->angularSpeed * dt));
  }
  float speed = _dashing ? ship->settings->maxSpeed * DASH_SPEED_FACTOR : ship->GetSpeed();
  Vec3 step = transform().forward() * speed * dt;
  transform().Translate(step);
  // Adds up the path flown, not the distance from the start, so a full circle counts as well.
  _distance += glm::length(step);
  ship->UpdateZRotation(_direction);
}

void Player::Dash() {
  // A request during a dash is ignored, so it neither lengthens the dash nor starts a second
  // timer.
  if (_dashing) return;
  _dashing = true;
  dashSound.Play();
  Ref<Player> self(this);
  _dashTimer = TimerManager::Begin(DASH_TIME, [self] {
    if (self) self->_dashing = false;
  });
}

void Player::LandOnPlanet(APlanet* planet) {
  // Stick and hull are stopped before the planet is told, so whatever HasLanded sets off finds
  // both flags already cleared.
  canMove = false;
  if (Spaceship* ship = spaceship()) ship->moving = false;
  if (planet) planet->HasLanded();
}

void Player::Interact() {
  if (Interactor* i = interactor.Get()) i->Interact();
}

void Player::SetSpaceship(const Template* ship) {
  if (!ship) return;
  Spaceship* old = spaceship();
  std::shared_ptr<StatMap> stats;
  // The kept list (empty between calls): a hull exchange mid-game takes no heap for it.
  std::vector<std::pair<Entity*, const Template*>> effects;
  effects.swap(_carried);
  if (old) {
    // The old hull only shrinks away from now on: what happens to it is no loss of the run.
    old->sHealth.RemoveListener(this, &Player::OnHealthChanged);
    // The map is handed on by pointer, not rebuilt, so the modifiers gathered so far stay in force
    // on the new hull.
    stats = old->statModifiers;
    // Templates are noted instead of the live effects, which are the old hull's; AddEffect below
    // applies each one afresh.
    for (auto& [name, effect] : old->effects)
      if (effect) effects.emplace_back(old, effect->gameObject().sourceTemplate());
    // The old hull backs up, shrinks away and goes.
    Tweens::Kill(&old->transform(), true);
    // Something else may destroy the old hull before the shrink ends, hence the Ref and the check
    // in the callback.
    Ref<GameObject> oldObject(&old->gameObject());
    Tweens::Scale(old->transform(), 0.0f, SWAP_TIME).SetEase(Ease::InBack).OnComplete([oldObject] {
      if (oldObject) Destroy(oldObject.Get());
    });
  }
  GameObject* copy = Instantiate(*ship, &transform());
  Spaceship* next = copy->GetComponent<Spaceship>();
  // Set before the stat calls below, since StatsManager reaches the hull through playerShip, which
  // reads this field.
  _spaceship = next;
  _hullName = next && next->settings ? next->settings->name : std::string();
  if (!next) {
    Log::Error("Player: the hull template " + ship->path() + " has no Spaceship");
    return;
  }
  Game* g = game();
  bool playing = g && g->state() == Game::States::Playing;
  // Outside Playing, as on Home, the hull is left at its own scale and does not grow in.
  if (playing) {
    copy->transform().SetLocalScale(Vec3(0));
    Tweens::Scale(copy->transform(), 1.0f, SWAP_TIME).SetEase(Ease::OutBack);
  }
  if (stats) {
    next->statModifiers = stats;
  } else if (StatsManager* sm = StatsManager::Instance()) {
    // Scaled at once for the current level too, so the first hull never sits at 0 health
    // waiting for a level report.
    sm->SetBaseStats();
    sm->UpdateBaseStats();
  }
  for (auto& [from, effect] : effects)
    if (effect) next->AddEffect(next, effect);
  effects.clear();
  // The cleared list goes back with its capacity, ready for the next exchange.
  _carried.swap(effects);
  // The modifiers are applied to a base of 0, so the table alone yields the maximum; without a
  // Health entry the hull keeps its own.
  auto health = next->statModifiers->find(StatType::Health);
  next->maxHealth = health != next->statModifiers->end()
                        ? static_cast<float>(health->second.Apply(0))
                        : next->maxHealth;
  // A new hull starts at full health. OnHealthChanged is attached only further down, so this first
  // value does not reach it.
  next->SetHealth(next->maxHealth);
  if (g && g->menuGame && g->menuGame->healthbar) g->menuGame->healthbar->Set(next);
  if (PlayerRangeAttack* ring = rangeAttack.Get(); ring && next->detector)
    next->detector->onFoundTargets.Add(ring, &PlayerRangeAttack::ReceiveTargets);
  next->sHealth.AddListener(this, &Player::OnHealthChanged);
  if (PlayerUpgrades* owned = upgrades.Get()) owned->RefreshAll();
  // The whole && is the condition: on Home the time is 0 and the camera jumps, while in any other
  // state, or without a game, it glides.
  if (Cam* c = cam(); c && next->settings)
    c->SetupCam(*next->settings, g && g->state() == Game::States::Home ? 0 : CAMERA_GLIDE);
}

void Player::OnHealthChanged(float health) {
  if (health > 0) return;
  // The hull and its detector go: nothing is in range any more, so the ring fades out.
  if (PlayerRangeAttack* ring = rangeAttack.Get()) ring->ReceiveTargets(nullptr);
  if (Game* g = game()) g->SetState(Game::States::Lose);
}

void Player::OnLevelChanged(int level) {
  // Stored first, even without a hull: StatsManager reads it through playerLevel when
  // UpdateBaseStats runs below.
  _level = level;
  Spaceship* ship = spaceship();
  if (!ship) return;
  if (level > 1) ship->PlayVFX("LevelUp");
  size_t n = static_cast<size_t>(_currentShip) + 1;
  if (n < spaceships.size()) {
    // Only the next hull is tested, and only against its exact unlock level.
    const Template* next = spaceships[n];
    // The unlock level is read off the template, so nothing is instantiated just to test it. If
    // the next hull unlocks at 5, level 4 falls through to the pulse and level 5 swaps.
    Spaceship* proto = next ? next->root().GetComponent<Spaceship>() : nullptr;
    if (proto && proto->settings && level == proto->settings->unlockLevel) {
      _currentShip = static_cast<int>(n);
      SetSpaceship(next);
      hullExchangeSound.Play();
      // SetSpaceship passes the old stat map on without recalculating it, so the new level's base
      // values are brought in here.
      if (StatsManager* sm = StatsManager::Instance()) sm->UpdateBaseStats();
      return;
    }
  }
  if (level > 1) levelUpSound.Play();
  // Finishes a pulse or growth still running; the relative pulse would otherwise start from a
  // half-way scale and leave the hull at the wrong size.
  Tweens::Complete(&ship->transform());
  Tweens::Scale(ship->transform(), Vec3(LEVEL_PULSE), LEVEL_PULSE)
      .SetRelative()
      .SetEase(Ease::Flash, 2);
  if (StatsManager* sm = StatsManager::Instance()) sm->UpdateBaseStats();
}
