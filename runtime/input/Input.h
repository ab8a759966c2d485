// Input: the player's devices turned into what the game reads.
//
// - Mouse and touch become pointer notifications of the EventSystem: the mouse is pointer 0,
//   each finger its own pointer from 1 up. Window coordinates (pixels, origin top-left) are
//   converted to screen pixels of the game's screen (origin bottom-left, y up), the screen being
//   shown letterboxed in the window; a press in the bars is ignored.
// - Keyboard and gamepad become a steering vector and named buttons:
//     "Steer"     W A S D / arrows, left stick (radial dead zone), d-pad   GetAxis2D
//     "Dash"      Space, south button                                      GetButton*
//     "Interact"  E, west and east buttons
//     "Back"      Escape, back button
//     "Submit"    Enter, start button — also presses the EventSystem's focused button
//     "Pause"     start button, while SetStartIsPause(true) takes it from "Submit"
//     "Fullscreen" F11, Alt+Enter (the program switches the window)
// - Tab and Shift+Tab move the EventSystem's focus to the next or previous button; inside a
//   FocusGroup (a panel of settings) the arrow keys and the d-pad move it too.
//   onSteer reports steering from keys and stick in the phases a virtual joystick uses, so a
//   joystick component can forward it as its own events.
// - An InputScript replays recorded actions (see InputScript.h).
//
// SDL events come from the current Display: at its frame start this module subscribes to it and
// drains its queue, so what arrived since the last frame is seen by this frame's updates. A
// press and release between two frames reads as down and up in the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/InputScript.h"
#include "runtime/ui/UIEvent.h"

class Display;
union SDL_Event;

enum class GamepadButton {
  South,
  East,
  West,
  North,
  Start,
  Back,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  COUNT
};

/// Phases of steering, as a virtual joystick reports them.
enum class SteerPhase { Began = 0, Executing = 1, Ended = 2 };

class Input : public RuntimeModule {
 public:
  static constexpr float STICK_DEAD_ZONE = 0.2f;
  static constexpr int MOUSE_POINTER_ID = 0;
  static constexpr int FIRST_TOUCH_POINTER_ID = 1;
  /// Pointer of replayed down/drag/up/click lines.
  static constexpr int SCRIPT_POINTER_ID = 0;

  Input() = default;
  ~Input() override;

  /// The current runtime's input, or nullptr.
  static Input* current();

  // ---- Reading (the current runtime's input; neutral values when there is none) ----
  /// "Steer": keys, stick and d-pad combined, length at most 1, x right, y up. Zero for other
  /// names.
  static Vec2 GetAxis2D(std::string_view name);
  /// Whether the named button is held.
  static bool GetButton(std::string_view name);
  /// Whether the named button went down since the previous frame.
  static bool GetButtonDown(std::string_view name);
  /// Whether the named button came up since the previous frame.
  static bool GetButtonUp(std::string_view name);

  /// Raised at the frame start when key or stick steering starts (Began, with the direction),
  /// changes (Executing) or stops (Ended, with the last direction). Directions are unit vectors.
  UIEvent<Vec2, SteerPhase> onSteer;
  /// The steering vector of this frame.
  Vec2 steer() const { return _steer; }

  // ---- Feeding (the platform layer, scripts and tests) ----
  /// Presses or releases a key; seen by the buttons and steering at the next frame start.
  void SetKey(Key key, bool down);
  /// Presses or releases a gamepad button, likewise.
  void SetGamepadButton(GamepadButton button, bool down);
  /// Left stick, each axis -1..1, y up; the dead zone is applied here.
  void SetGamepadStick(Vec2 stick);
  /// While on, the gamepad's Start button is "Pause" and no longer "Submit" (a run being played
  /// has no focused button to press); off, the other way round.
  void SetStartIsPause(bool on) { _startIsPause = on; }
  bool startIsPause() const { return _startIsPause; }
  /// Lets go of every key, button and stick (the window lost focus).
  void ReleaseAll();
  /// Mouse button / finger events in window pixels (origin top-left).
  void WindowPointerDown(int pointerId, Vec2 window);
  void WindowPointerMove(int pointerId, Vec2 window);
  void WindowPointerUp(int pointerId, Vec2 window);
  /// Window size in the units of pointer events, used while no Display is open; until set, the
  /// window is taken to be the screen.
  void SetWindowSize(int width, int height);
  /// A window point in screen pixels (origin bottom-left), through the open Display's view
  /// when there is one.
  Vec2 WindowToScreen(Vec2 window) const;
  /// `window` (origin top-left) shown letterboxed: the screen point, origin bottom-left.
  static Vec2 WindowToScreen(Vec2 window, Vec2 windowSize, Vec2 screenSize);
  /// Rumbles every connected gamepad: the low- and high-frequency motors at `low` and `high`
  /// (0..1) for `milliseconds`. Returns whether a pad took it (false with none connected).
  bool Rumble(float low, float high, int milliseconds);
  /// Gamepads connected now.
  int GamepadCount() const { return static_cast<int>(_gamepads.size()); }
  /// Translates one SDL event (keyboard, mouse, touch, game controller, window focus).
  void HandleSdlEvent(const SDL_Event& event);

  /// What a script's "app" line does: the program's own pause handling when set, else the
  /// runtime's pause notification.
  std::function<void(bool background)> onApplicationPause;
  /// Starts replaying `script` from its first line, replacing any script in progress.
  void Play(InputScript script);
  /// Whether a script is being played and has lines still to fire.
  bool scriptPlaying() const { return _script && _nextLine < _script->events().size(); }
  /// Whether a script was played and every line of it has fired.
  bool scriptFinished() const { return _script && _nextLine >= _script->events().size(); }
  /// Why the script being played failed ("FILE:LINE: no visible button ..."), or empty. A click
  /// that finds no visible button fails the script: no later line fires.
  const std::string& scriptError() const { return _scriptError; }

  void BeginFrame() override;

 private:
  struct Source {
    bool held = false;
    bool pressed = false;   // went down since the last frame start
    bool released = false;  // came up since the last frame start
  };
  struct Named {
    bool held = false, down = false, up = false;
  };
  struct Finger {
    int64_t finger;
    int pointer;
  };
  enum class ButtonName { Dash, Interact, Back, Submit, Pause, Fullscreen, COUNT };

  static std::optional<ButtonName> ButtonFromName(std::string_view name);
  static void SetSource(Source& s, bool down);
  void RunScript();
  /// A button name for a message: at most 80 bytes, cut at a whole character.
  static std::string CutLabel(const std::string& label);
  void FireLine(const InputScriptEvent& e);
  void LatchButtons();
  /// Tab, Shift+Tab, and the arrows and d-pad pressed this frame move the interface focus.
  void Navigate();
  void UpdateSteer();
  Vec2 KeySteer() const;
  bool InScreen(Vec2 screen) const;
  int PointerForFinger(int64_t finger, bool create);
  void ReleaseFinger(int64_t finger);
  void AttachDisplay();
  void OpenGamepads();
  void CloseGamepads();

  std::array<Source, static_cast<size_t>(Key::COUNT)> _keys{};
  std::array<Source, static_cast<size_t>(GamepadButton::COUNT)> _pads{};
  std::array<Named, static_cast<size_t>(ButtonName::COUNT)> _named{};
  Vec2 _stick{0, 0};
  Vec2 _steer{0, 0};
  bool _steering = false;
  bool _startIsPause = false;
  int _windowWidth = 0, _windowHeight = 0;
  std::vector<Finger> _fingers;
  bool _mouseDown = false;
  std::vector<void*> _gamepads;  // SDL_GameController*, opened as they are plugged in
  bool _sdlReady = false;
  Display* _display = nullptr;  // the display whose events this module receives
  int _displayListener = 0;

  std::optional<InputScript> _script;
  size_t _nextLine = 0;
  std::vector<Key> _tapsToRelease;
  std::string _scriptError;
};
