/*
 * Drives the game from state to state. SetState is the one place that writes the state: it lifts a
 * pause, stores the value, raises the event and then runs the Enter method that switches menus and
 * reports to the services hub. Pausing is not a state but a flag within Playing, kept in step with
 * a time-scale request and the pause panel. Moves asked for by the menus pass through
 * SetStateAfterInterstitial, so the write may come later than the click.
 */
#include "game/Game.h"

#include <cmath>

#include <nlohmann/json.hpp>
#include "game/DataManager.h"
#include "game/Map.h"
#include "game/MenuEnd.h"
#include "game/MenuGame.h"
#include "game/MenuHome.h"
#include "game/MenuPause.h"
#include "game/ResourcesManager.h"

#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(Game, -2);

const char* ToString(Game::States state) {
  // A value with no entry in the names table reads as "?", so callers never get a null pointer.
  for (const EnumName& n : EnumNames<Game::States>::Get())
    if (n.value == static_cast<int>(state)) return n.name;
  return "?";
}

void Game::Describe(Fields& f) {
  f.Required("menuHome", menuHome);
  f.Required("menuGame", menuGame);
  f.Required("menuLose", menuLose);
  f.Required("menuWin", menuWin);
  f("menuPause", menuPause);
}

void Game::OnCreate() {
  VTBehaviour::OnCreate();
  GAME = this;
  // The provider stays registered with RunSummary, so it holds a Ref and tests it rather than
  // relying on `this` still being there.
  Ref<Game> self(this);
  RunSummary::AddProvider([self] {
    if (!self) return;
    RunSummary::Set("state", ToString(self->state()));
    RunSummary::SetJson("kills", Json(self->killCount()));
  });
}

void Game::OnStart() {
  SetState(States::Home);
}

void Game::OnUpdate() {
  if (_state == States::Home && Input::GetButtonDown("Back")) OnBackAtHome();
  if (_state == States::Playing) UpdatePlaying();
}

void Game::OnApplicationPause(bool pause) {
  if (pause) Pause();
}

void Game::OnBackAtHome() {
  // Back (Escape) closes the settings panel or the best runs panel when one is open; on the bare
  // home screen it leaves the game.
  VTManager* hub = vtManager();
  if (hub && hub->settingManager && hub->settingManager->visible())
    hub->settingManager->Hide();
  else if (menuHome && menuHome->bestRunsShown())
    menuHome->HideBestRuns();
  else
    Runtime::Current()->RequestQuit();
}

void Game::UpdatePlaying() {
  Runtime* rt = Runtime::Current();
  const bool back = Input::GetButtonDown("Back");
  if (!_paused) {
    if (back || Input::GetButtonDown("Pause") || (rt && rt->focusLost())) Pause();
    // Returning here keeps the Back press that opened the pause from closing it again in the same
    // frame.
    return;
  }
  // While paused, Back is the only button handled here.
  if (!back) return;
  // Back closes the settings panel opened over the pause first, then the pause itself.
  VTManager* hub = vtManager();
  if (hub && hub->settingManager && hub->settingManager->visible())
    hub->settingManager->Hide();
  else
    Resume();
}

void Game::Pause() {
  // A time scale of 0 here comes from something other than this pause, since `_paused` is still
  // false. Without a pause panel the run never pauses, as the player would have no panel to leave
  // it by.
  if (_state != States::Playing || _paused || !menuPause || Time::timeScale() <= 0) return;
  _paused = true;
  TimeScaleManager::Set(PAUSE_SCALER);
  menuPause->Display();
  SetStartIsPause(false);
}

void Game::Resume() {
  // Doing nothing when not paused lets SetState call this on each change to a state other than
  // Playing.
  if (!_paused) return;
  _paused = false;
  TimeScaleManager::Remove(PAUSE_SCALER);
  if (menuPause) menuPause->Hide();
  // When SetState calls this, `_state` still holds the old value, so Start is turned back into
  // Pause for a moment; SetState then sets it for the new state.
  SetStartIsPause(_state == States::Playing);
}

void Game::QuitRun() {
  if (_state != States::Playing) return;
  Resume();
  // Raised only around the write, so listeners of the event and EnterLose can tell a quit from a
  // real loss through runQuit().
  _runQuit = true;
  SetState(States::Lose);
  _runQuit = false;
  // The loss is fully entered by now, with its event raised and the run reported; going home is a
  // second change of state.
  SetStateAfterInterstitial(States::Home);
}

void Game::SetStartIsPause(bool on) const {
  if (Input* input = Input::current()) input->SetStartIsPause(on);
}

void Game::SetState(States value) {
  // Writing the current state again raises no event and reports nothing.
  if (value == _state) return;
  // A run that ends or is left while paused is unpaused first.
  if (value != States::Playing) Resume();
  _state = value;
  SetStartIsPause(value == States::Playing);
  // Listeners run inside the write and see the new state before any menu changes; one that
  // writes the state again completes its own transition before this one goes on.
  _onStateChange.Invoke(value);
  switch (value) {
    case States::Home:
      EnterHome();
      break;
    case States::Playing:
      EnterPlaying();
      break;
    case States::Lose:
      EnterLose();
      break;
    case States::Win:
      EnterWin();
      break;
    case States::None:
      break;
  }
}

void Game::EnterHome() {
  HideAllMenus();
  if (menuHome) menuHome->Display();
  // Comes after the event, so listeners told of Home still find the old map and kill count.
  Reset();
}

void Game::EnterPlaying() {
  DataManager* data = dataManager();
  // Reports the stored level, or 1 when there is no DataManager.
  if (VTManager* hub = vtManager()) hub->OnGameStarted(data ? data->GetLevel() : 1);
  HideAllMenus();
  if (menuGame) menuGame->Display();
}

void Game::EnterLose() {
  if (VTManager* hub = vtManager()) hub->OnGameFinished(false, 0);
  HideAllMenus();
  if (menuLose) menuLose->Display();
}

void Game::EnterWin() {
  if (ResourcesManager* resources = resourcesManager()) resources->SetMapLast(nullptr);
  if (VTManager* hub = vtManager()) hub->OnGameFinished(true, 0);
  // The level rises after the event, so listeners told of the win still read the level just
  // played, while the next EnterPlaying reports the new one.
  if (DataManager* data = dataManager()) data->NextLevel();
  HideAllMenus();
  if (menuWin) menuWin->Display();
}

void Game::Reset() {
  if (_map) Destroy(&_map->gameObject());
  // Cleared before the new copy is made: if no template is found, map() gives none rather than the
  // map being destroyed.
  _map = nullptr;
  ResourcesManager* resources = resourcesManager();
  if (!resources) Log::Error("Game: the scene has no ResourcesManager; no map is built");
  if (const Template* t = resources ? resources->GetMap() : nullptr) {
    GameObject* copy = Instantiate(*t, &transform());
    _map = copy->GetComponent<Map>();
  }
  _killCount = 0;
}

Map* Game::map() const {
  return _map.Get();
}
void Game::SetMap(Map* m) {
  _map = m;
}

void Game::Win() {
  if (_state == States::Playing) SetState(States::Win);
}

void Game::Lose() {
  if (_state == States::Playing) SetState(States::Lose);
}

void Game::HideAllMenus() {
  if (menuHome) menuHome->Hide();
  if (menuGame) menuGame->Hide();
  if (menuLose) menuLose->Hide();
  if (menuWin) menuWin->Hide();
}

void Game::SetStateAfterInterstitial(States next) {
  // May run long after the click, so it captures only the target state and looks the game up when
  // called; with no game left it does nothing.
  auto write = [next] {
    if (Game* g = game()) g->SetState(next);
  };
  VTManager* hub = vtManager();
  if (hub && hub->adsManager)
    hub->adsManager->ShowInterstitial(write, -1, false);
  else
    write();
}

Vec3 Game::GetRandomPositionInTorus(const Vec3& offset, float ringRadius, float wallRadius) {
  // The angle picks a point on the ring and `j` shifts it, with its y unused so the height stays
  // that of `offset`. At angle 0 and ring radius 10 the point is 10 along +z before the shift.
  float angle = Random::value() * 6.28f;
  Vec3 j = Random::insideUnitSphere();
  return {offset.x + std::sin(angle) * ringRadius + j.x * wallRadius, offset.y,
          offset.z + std::cos(angle) * ringRadius + j.z * wallRadius};
}
