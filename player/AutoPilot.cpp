#include "player/AutoPilot.h"

#include <algorithm>
#include <cmath>

#include "foundation/VTBehaviour.h"
#include "game/Game.h"
#include "player/Player.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"

REGISTER_COMPONENT(AutoPilot, 0);

void AutoPilot::Describe(Fields& f) {
  Component::Describe(f);
  f("menuDelay", menuDelay);
  f("turnInterval", turnInterval);
  f("coastChance", coastChance);
  f("coastSeconds", coastSeconds);
  f("leash", leash);
  f("dragDistance", dragDistance);
  f("touchPoint", touchPoint);
  f("huntChance", huntChance);
  f("huntRadius", huntRadius);
  f("huntAngle", huntAngle);
  f("huntLayers", huntLayers);
}

void AutoPilot::OnUpdate() {
  Game* game = VTBehaviour::game();
  if (!game) return;
  int state = static_cast<int>(game->state());
  if (state != _state) {
    _state = state;
    _stateClock = 0;
    Lift();
    _manoeuvreLeft = 0;
  }
  // Menus wait in real time: the game clock may be stopped behind them.
  _stateClock += Time::unscaledDeltaTime();
  switch (game->state()) {
    case Game::States::Home:
      TapMenuButton("Play");
      break;
    case Game::States::Lose:
      TapMenuButton("Retry");
      break;
    case Game::States::Win:
      TapMenuButton("Next");
      break;
    case Game::States::Playing:
      Fly(Time::deltaTime());
      break;
    case Game::States::None:
      break;
  }
}

void AutoPilot::OnDisable() {
  Lift();
}

void AutoPilot::TapMenuButton(const char* label) {
  if (_stateClock < menuDelay) return;
  EventSystem* events = EventSystem::current();
  Button* button = events ? events->FindButton(label) : nullptr;
  // Not shown yet (or not interactable while it animates in): try again next frame.
  if (!button || !button->interactable()) return;
  events->ClickAt(*button, POINTER_ID);
  _stateClock = 0;
}

void AutoPilot::Fly(float dt) {
  if (dt <= 0) return;
  _manoeuvreLeft -= dt;
  if (_manoeuvreLeft <= 0) NextManoeuvre();
  EventSystem* events = EventSystem::current();
  if (!events) return;
  if (_coasting) {
    Lift();
    return;
  }
  Vec2 down = Canvas::ReferencePointToScreen(touchPoint);
  Vec2 to = Canvas::ReferencePointToScreen(touchPoint + _heading * dragDistance);
  if (!_fingerDown) {
    events->PointerDown(POINTER_ID, down);
    _fingerDown = true;
  }
  events->PointerMove(POINTER_ID, to);
}

void AutoPilot::NextManoeuvre() {
  _manoeuvreLeft = Random::Range(turnInterval.x, turnInterval.y);
  _coasting = Random::value() < coastChance;
  if (_coasting) {
    _manoeuvreLeft = coastSeconds;
    return;
  }
  // Screen up is world +z and screen right world +x while the camera looks down the z axis.
  Player* player = VTBehaviour::player();
  Vec3 at = player ? player->transform().position() : Vec3(0);
  Vec2 flat{at.x, at.z};
  // The draw is taken every time so a run's random sequence does not depend on where it is.
  const bool hunt = Random::value() < huntChance;
  const bool beyondLeash = glm::length(flat) > leash;
  if (hunt && !beyondLeash && Hunt(at)) return;
  if (beyondLeash) {
    Vec2 home = -glm::normalize(flat);
    float spread = Random::Range(-0.5f, 0.5f);
    _heading = {home.x * std::cos(spread) - home.y * std::sin(spread),
                home.x * std::sin(spread) + home.y * std::cos(spread)};
  } else {
    float angle = Random::Range(0.0f, 2 * mathf::PI);
    _heading = {std::sin(angle), std::cos(angle)};
  }
}

bool AutoPilot::Hunt(const Vec3& at) {
  Collider* found[8];
  const int n = Physics::OverlapSphere(at, huntRadius, found, 8, huntLayers);
  Collider* nearest = nullptr;
  float best = huntRadius * huntRadius * 4;
  for (int i = 0; i < n; ++i) {
    Vec3 d = found[i]->transform().position() - at;
    float d2 = d.x * d.x + d.z * d.z;
    if (d2 < best) {
      best = d2;
      nearest = found[i];
    }
  }
  if (!nearest) return false;
  Vec3 d = nearest->transform().position() - at;
  float angle = std::atan2(d.x, d.z) + Random::Range(-huntAngle, huntAngle) * mathf::DEG2RAD;
  _heading = {std::sin(angle), std::cos(angle)};
  return true;
}

void AutoPilot::Lift() {
  if (!_fingerDown) return;
  _fingerDown = false;
  if (EventSystem* events = EventSystem::current()) {
    Vec2 at = Canvas::ReferencePointToScreen(touchPoint + _heading * dragDistance);
    events->PointerUp(POINTER_ID, at);
  }
}
