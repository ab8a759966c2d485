// Game: the game state controller, registered as GAME. It owns the state of the run, raises the
// state-change event most components listen to, switches the four menus, reports runs to the
// services hub, advances the stored level after a win and, on every return home, replaces the
// live map and zeroes the kill count.
#pragma once

#include "foundation/Action.h"
#include "foundation/TimeScaleManager.h"
#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"

class Map;
class MenuHome;
class MenuGame;
class MenuLose;
class MenuPause;
class MenuWin;

class Game : public VTBehaviour {
  COMPONENT(Game)

 public:
  enum class States { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
  enum class CustomEvent { WavesCompleted = 1 };

  Ref<MenuHome> menuHome;
  Ref<MenuGame> menuGame;
  Ref<MenuLose> menuLose;
  Ref<MenuWin> menuWin;
  /// The pause panel over a run; optional.
  Ref<MenuPause> menuPause;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  /// Sent to the background (a minimised window, a phone's home button): a run being played
  /// pauses, so it waits on the pause panel when the player comes back.
  void OnApplicationPause(bool pause) override;

  States state() const { return _state; }
  /// The state write: a new value is stored, the event raised, then the menus and reports follow.
  void SetState(States value);
  /// Raised on every change of state, inside the write, before menus change.
  Action<States>& onStateChange() { return _onStateChange; }

  /// Replaces the live map with a fresh copy of the current level's map and zeroes the kill count.
  void Reset();
  /// Ends a run with a win, if one is being played.
  void Win();
  /// Ends a run with a loss, if one is being played.
  void Lose();
  /// Freezes a run being played (through the time-scale stack) and opens the pause panel.
  /// Nothing outside Playing, when already paused, or while something else holds the game
  /// frozen (a planet menu, an advertisement).
  void Pause();
  /// Closes the pause panel and lets game time run again.
  void Resume();
  bool paused() const { return _paused; }
  /// Quit to home: the run being played ends as a loss (filed as quit), then the game goes home
  /// through the interstitial step.
  void QuitRun();
  /// True while the loss being entered comes from QuitRun.
  bool runQuit() const { return _runQuit; }
  void HideAllMenus();
  /// Writes `next` once the interstitial step of the advertising manager is over (at once when
  /// no advertisement shows). The menu buttons go through here.
  static void SetStateAfterInterstitial(States next);

  /// The live map (a child of this object), or none before the first Home.
  Map* map() const;
  void SetMap(Map* m);
  int killCount() const { return _killCount; }
  void SetKillCount(int count) { _killCount = count; }

  /// A point on the ring of `ringRadius` around `offset` in its horizontal plane, displaced by
  /// up to `wallRadius` in x and z (angle 0 along +z, growing towards +x).
  static Vec3 GetRandomPositionInTorus(const Vec3& offset, float ringRadius, float wallRadius);

 private:
  void OnBackAtHome();
  void UpdatePlaying();
  void SetStartIsPause(bool on) const;
  void EnterHome();
  void EnterPlaying();
  void EnterLose();
  void EnterWin();

  States _state = States::None;
  Action<States> _onStateChange;
  Ref<Map> _map;
  int _killCount = 0;
  bool _paused = false;
  bool _runQuit = false;
  /// The pause's request: fixed at 0, above every other request.
  static constexpr TimeScaler PAUSE_SCALER{TimeScaleManager::HIGHEST_PRIORITY,
                                           TimeScaler::Type::fix, 0};
};

ENUM_NAMES(Game::States, {"None", 0}, {"Home", 1}, {"Playing", 2}, {"Lose", 3}, {"Win", 4});

/// The state's name ("Home").
const char* ToString(Game::States state);
