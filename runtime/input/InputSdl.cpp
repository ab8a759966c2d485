// The SDL side of Input: translation of SDL events, and the game controllers it opens.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/input/Input.h"

namespace {

// Translates by scancode, the key's physical position, so W, A, S and D stay the same block of
// keys on any keyboard layout. `mod` matters just for Enter and Tab: Return with Alt held gives
// Key::AltEnter, without it Key::Enter. Other keys ignore modifiers, and a key not listed gives
// nullopt, which HandleSdlEvent drops.
std::optional<Key> KeyFromScancode(SDL_Scancode code, Uint16 mod) {
  switch (code) {
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_E:
      return Key::E;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return mod & KMOD_ALT ? Key::AltEnter : Key::Enter;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_TAB:
      return mod & KMOD_SHIFT ? Key::ShiftTab : Key::Tab;
    case SDL_SCANCODE_F11:
      return Key::F11;
    default:
      return std::nullopt;
  }
}

// The keys one physical key may have gone down as, with or without its modifier.
std::array<Key, 2> Variants(Key k) {
  switch (k) {
    case Key::Enter:
    case Key::AltEnter:
      return {Key::Enter, Key::AltEnter};
    case Key::Tab:
    case Key::ShiftTab:
      return {Key::Tab, Key::ShiftTab};
    default:
      // The same key twice lets the release loop in HandleSdlEvent treat all keys alike.
      return {k, k};
  }
}

// Maps the face buttons by position: SDL's A is the bottom one, so it becomes South. Buttons not
// listed, such as the shoulders, give nullopt and are ignored.
std::optional<GamepadButton> PadButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return GamepadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return GamepadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return GamepadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return GamepadButton::DPadRight;
    default:
      return std::nullopt;
  }
}

// Scales a signed 16-bit axis to -1..1. The range is lopsided: -32768 / 32767 falls just below -1,
// so the clamp brings it back.
float AxisValue(Sint16 v) {
  return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

void Input::OpenGamepads() {
  if (_sdlReady) return;
  // Set before the checks below, so there is one attempt per Input even when it fails or there is
  // no window; HandleSdlEvent calls this on every event.
  _sdlReady = true;
  // Only beside a real window; controllers then report themselves as device-added events.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Input: no game controllers (") + SDL_GetError() + ")");
}

void Input::CloseGamepads() {
  for (void* pad : _gamepads) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  // The closed handles must not stay in the list, or Rumble would use them and a second call would
  // close them again.
  _gamepads.clear();
}

bool Input::Rumble(float low, float high, int milliseconds) {
  // Clamps first, because a value outside 0..1 would not fit SDL's 16-bit strength: 0.5 becomes
  // 32767, and 1.5 becomes 65535.
  auto strength = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  bool any = false;
  for (void* pad : _gamepads) {
    auto* controller = static_cast<SDL_GameController*>(pad);
    // SDL returns 0 on success. `|=` does not short-circuit, so every pad is asked to rumble even
    // after one has accepted; with no pad open the result stays false.
    any |= SDL_GameControllerRumble(controller, strength(low), strength(high),
                                    static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
  }
  return any;
}

// Turns one SDL event into calls that change Input's state: keys, pointers, window size, and the
// buttons and stick of the controllers. Event types without a case are ignored.
void Input::HandleSdlEvent(const SDL_Event& e) {
  OpenGamepads();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped because the modifier is read anew each time: with Enter held,
      // pressing Alt would otherwise make the next repeat a fresh AltEnter press.
      if (e.key.repeat) break;
      if (auto k = KeyFromScancode(e.key.keysym.scancode, e.key.keysym.mod)) {
        if (e.type == SDL_KEYDOWN) {
          SetKey(*k, true);
          break;
        }
        // The modifier may have come up first: a key comes up whatever it went down as.
        for (Key same : Variants(*k)) SetKey(same, false);
      }
      break;

    // The mouse is one pointer; SDL's copies of touches as mouse events are skipped.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // Remembered so that motion counts only as a drag while the left button is held, and a
      // release counts only after a press seen here.
      _mouseDown = true;
      WindowPointerDown(MOUSE_POINTER_ID,
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
      WindowPointerMove(MOUSE_POINTER_ID,
                        {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!_mouseDown) break;
      _mouseDown = false;
      WindowPointerUp(MOUSE_POINTER_ID,
                      {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;

    // Fingers come in 0..1 of the window; each finger is its own pointer.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The reverse of the check in the mouse cases: touches that SDL makes out of mouse events
      // are skipped, as the mouse is already handled above.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int w = _windowWidth, h = _windowHeight;
      // The event's own window gives the size; if it cannot be found, the last known window size
      // is used, and the screen size if that is not positive. With a width of 800, a finger at x
      // 0.25 lands on 200.
      if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &w, &h);
      if (w <= 0 || h <= 0) w = Screen::width(), h = Screen::height();
      Vec2 p{e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)};
      int id = PointerForFinger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      // A negative id means this finger has no pointer, so the event is dropped.
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) WindowPointerDown(id, p);
      if (e.type == SDL_FINGERMOTION) WindowPointerMove(id, p);
      if (e.type == SDL_FINGERUP) {
        WindowPointerUp(id, p);
        // Comes after WindowPointerUp, which still needs the id that belongs to this finger.
        ReleaseFinger(e.tfinger.fingerId);
      }
      break;
    }

    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        SetWindowSize(e.window.data1, e.window.data2);
      // Without focus the window no longer gets the key-up events, so whatever is held now would
      // stay held.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      break;

    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, good only for opening; in the removed event below it is an
      // instance id. Buttons and axes arrive only from opened controllers.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        _gamepads.push_back(pad);
        Log::Info(std::string("Input: game controller ") + SDL_GameControllerName(pad));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(_gamepads, [&](void* p) {
        auto* pad = static_cast<SDL_GameController*>(p);
        // Finds the pad by the instance id of its joystick, and closes it before its entry leaves
        // the list.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which)
          return false;
        SDL_GameControllerClose(pad);
        return true;
      });
      // An unplugged pad may send no button-up, so all buttons and the stick are reset. This state
      // is shared by all pads, so a button held on another one is let go too.
      for (size_t i = 0; i < static_cast<size_t>(GamepadButton::COUNT); ++i)
        SetGamepadButton(static_cast<GamepadButton>(i), false);
      _stick = {0, 0};
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto b = PadButton(e.cbutton.button))
        SetGamepadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // An axis event carries one axis, while the stick is stored as a pair, so both are read
        // from the pad that sent it. A pad that is no longer open gives null.
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
        if (!pad) break;
        // SDL's stick y grows downwards; ours up.
        Vec2 raw{AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                 -AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY))};
        SetGamepadStick(raw);
      }
      break;
    default:
      break;
  }
}
