/*
 * Gathers what the display, a replayed script and direct callers report, and settles it once per
 * frame into steering, named buttons and focus moves. Key and button setters record a held level
 * plus pressed and released edges; the static getters read the results BeginFrame derived from
 * them, so reads between two frame starts agree. Pointer calls skip this latching and reach the
 * EventSystem at once. BeginFrame's order matters: queued events and script lines come first,
 * Navigate reads the raw edges, and LatchButtons then consumes them.
 */
#include "runtime/input/Input.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/platform/Display.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"

namespace {

std::unique_ptr<RuntimeModule> MakeInput(Runtime&) {
  return std::make_unique<Input>();
}

constexpr size_t Index(Key k) {
  return static_cast<size_t>(k);
}
constexpr size_t Index(GamepadButton b) {
  return static_cast<size_t>(b);
}

// Which keys and gamepad buttons make each named button.
struct NamedSources {
  Key keys[2];
  // The counts say how many array entries are real. Unused entries are zero-initialised, which for
  // GamepadButton is South, so reading past the count would add a source nobody listed.
  int keyCount;
  GamepadButton pads[2];
  int padCount;
};
// LatchButtons indexes this table by ButtonName, so the rows must stay in the order of that enum.
constexpr NamedSources NAMED_SOURCES[] = {
    {{Key::Space}, 1, {GamepadButton::South}, 1},                  // Dash
    {{Key::E}, 1, {GamepadButton::West, GamepadButton::East}, 2},  // Interact
    {{Key::Escape}, 1, {GamepadButton::Back}, 1},                  // Back
    {{Key::Enter}, 1, {GamepadButton::Start}, 1},                  // Submit
    {{Key::Escape}, 0, {GamepadButton::Start}, 1},                 // Pause
    {{Key::F11, Key::AltEnter}, 2, {}, 0},                         // Fullscreen
};

}  // namespace

// After the event system (order 40) it feeds.
REGISTER_RUNTIME_MODULE(Input, 60, MakeInput);

// The current display is compared first because _display may point to one that has already closed.
Input::~Input() {
  // A display still open would call into this module.
  if (_display && Display::Current() == _display) _display->RemoveEventListener(_displayListener);
  CloseGamepads();
}

void Input::AttachDisplay() {
  Display* d = Display::Current();
  if (d == _display) return;
  // The previous display, if any, closed (a display is current until it closes).
  _display = d;
  // The listener captures this module, which is why the destructor has to remove it from a display
  // that is still open.
  _displayListener = d ? d->AddEventListener([this](const SDL_Event& e) { HandleSdlEvent(e); }) : 0;
}

Input* Input::current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Get<Input>() : nullptr;
}

// Matching is exact and case-sensitive. An unknown name gives nullopt, which the three button
// getters report as false.
std::optional<Input::ButtonName> Input::ButtonFromName(std::string_view name) {
  if (name == "Dash") return ButtonName::Dash;
  if (name == "Interact") return ButtonName::Interact;
  if (name == "Back") return ButtonName::Back;
  if (name == "Submit") return ButtonName::Submit;
  if (name == "Pause") return ButtonName::Pause;
  if (name == "Fullscreen") return ButtonName::Fullscreen;
  return std::nullopt;
}

Vec2 Input::GetAxis2D(std::string_view name) {
  Input* in = current();
  return in && name == "Steer" ? in->_steer : Vec2{0, 0};
}

bool Input::GetButton(std::string_view name) {
  Input* in = current();
  auto b = ButtonFromName(name);
  return in && b && in->_named[static_cast<size_t>(*b)].held;
}

bool Input::GetButtonDown(std::string_view name) {
  Input* in = current();
  auto b = ButtonFromName(name);
  return in && b && in->_named[static_cast<size_t>(*b)].down;
}

bool Input::GetButtonUp(std::string_view name) {
  Input* in = current();
  auto b = ButtonFromName(name);
  return in && b && in->_named[static_cast<size_t>(*b)].up;
}

// A repeated report of the same level adds no edge. Edges pile up until LatchButtons clears them,
// so a press and release between two frames leaves both flags set with held false.
void Input::SetSource(Source& s, bool down) {
  if (s.held == down) return;
  s.held = down;
  (down ? s.pressed : s.released) = true;
}

void Input::SetKey(Key key, bool down) {
  // COUNT is one past the last array entry, so it must be turned away before indexing.
  if (key == Key::COUNT) return;
  SetSource(_keys[Index(key)], down);
}

void Input::SetGamepadButton(GamepadButton button, bool down) {
  if (button == GamepadButton::COUNT) return;
  SetSource(_pads[Index(button)], down);
}

void Input::SetGamepadStick(Vec2 stick) {
  // Radial dead zone, then rescaled so that the edge of the zone reads as 0.
  float len = glm::length(stick);
  // Returning here also keeps a centred stick, whose length is 0, away from the division below.
  if (len <= STICK_DEAD_ZONE) {
    _stick = {0, 0};
    return;
  }
  // A stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, hence (0.5, 0). The min caps corners such
  // as (1, 1), whose length is about 1.41.
  float scaled = std::min(1.0f, (len - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE));
  _stick = stick / len * scaled;
}

// Going through SetSource leaves a released edge on whatever was held, so the named buttons report
// their up at the next latch instead of just going quiet.
void Input::ReleaseAll() {
  for (Source& s : _keys) SetSource(s, false);
  for (Source& s : _pads) SetSource(s, false);
  _stick = {0, 0};
}

void Input::SetWindowSize(int width, int height) {
  _windowWidth = width;
  _windowHeight = height;
}

Vec2 Input::WindowToScreen(Vec2 window, Vec2 windowSize, Vec2 screenSize) {
  // With a size of zero or less there is no scale to divide by, so only the y axis is flipped.
  if (windowSize.x <= 0 || windowSize.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
    return {window.x, screenSize.y - window.y};
  // The smaller ratio fits the whole screen in the window. A 1280x720 screen in a 1920x1200 window
  // gives s = 1.5 and bars of (0, 60); window point (960, 60) then maps to (640, 720), the middle
  // of the top edge.
  float s = std::min(windowSize.x / screenSize.x, windowSize.y / screenSize.y);
  Vec2 bars = (windowSize - screenSize * s) * 0.5f;
  Vec2 top = (window - bars) / s;
  return {top.x, screenSize.y - top.y};
}

Vec2 Input::WindowToScreen(Vec2 window) const {
  Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  if (_display && _display == Display::Current()) {
    // The display knows its letterbox and pixel density; its view is the screen, top-left origin.
    Vec2 view = _display->WindowToView(window);
    // At least 1, so a view with no size cannot cause a division by zero below.
    float vw = static_cast<float>(std::max(1, _display->viewWidth()));
    float vh = static_cast<float>(std::max(1, _display->viewHeight()));
    return {view.x * screen.x / vw, screen.y - view.y * screen.y / vh};
  }
  // With neither a display nor a window size, the window equals the screen: the scale is 1, the
  // bars are 0 and only y flips.
  Vec2 size = _windowWidth > 0 && _windowHeight > 0
                  ? Vec2{static_cast<float>(_windowWidth), static_cast<float>(_windowHeight)}
                  : screen;
  return WindowToScreen(window, size, screen);
}

bool Input::InScreen(Vec2 p) const {
  return p.x >= 0 && p.y >= 0 && p.x <= Screen::width() && p.y <= Screen::height();
}

void Input::WindowPointerDown(int pointerId, Vec2 window) {
  Vec2 p = WindowToScreen(window);
  EventSystem* es = EventSystem::current();
  // Only presses are dropped outside the screen. Moves and releases are passed on from anywhere,
  // so a drag begun inside can still end over the bars.
  if (!es || !InScreen(p)) return;
  es->PointerDown(pointerId, p);
}

void Input::WindowPointerMove(int pointerId, Vec2 window) {
  if (EventSystem* es = EventSystem::current()) es->PointerMove(pointerId, WindowToScreen(window));
}

void Input::WindowPointerUp(int pointerId, Vec2 window) {
  if (EventSystem* es = EventSystem::current()) es->PointerUp(pointerId, WindowToScreen(window));
}

// Finds the finger's pointer id, or assigns one if `create` is set; otherwise an unknown finger
// gives -1. Ids are reused: with 1 and 3 taken, the next new finger gets 2.
int Input::PointerForFinger(int64_t finger, bool create) {
  for (const Finger& f : _fingers)
    if (f.finger == finger) return f.pointer;
  if (!create) return -1;
  // The smallest pointer id no finger holds.
  int id = FIRST_TOUCH_POINTER_ID;
  while (std::any_of(_fingers.begin(), _fingers.end(),
                     [id](const Finger& f) { return f.pointer == id; }))
    ++id;
  _fingers.push_back({finger, id});
  return id;
}

void Input::ReleaseFinger(int64_t finger) {
  std::erase_if(_fingers, [finger](const Finger& f) { return f.finger == finger; });
}

// Clearing the error matters because RunScript fires nothing while one is set. Taps pending from a
// replaced script stay queued, so their keys still come up.
void Input::Play(InputScript script) {
  _script = std::move(script);
  _nextLine = 0;
  _scriptError.clear();
}

void Input::BeginFrame() {
  AttachDisplay();
  if (_display) _display->PumpEvents();
  // Keys tapped by the script last frame come up now, so each tap is held for one frame.
  for (Key k : _tapsToRelease) SetKey(k, false);
  _tapsToRelease.clear();
  // After the tap release, so a key tapped now stays down for this frame, and before the latch, so
  // the lines take effect in the frame they fire.
  RunScript();
  Navigate();
  LatchButtons();
  UpdateSteer();
  // Needs the freshly latched state, and follows Navigate so that a focus move arriving in the
  // same frame is handed over before the press.
  if (_named[static_cast<size_t>(ButtonName::Submit)].down)
    if (EventSystem* es = EventSystem::current()) es->SubmitFocused();
}

void Input::Navigate() {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  // Reads edges, not levels: holding an arrow moves the focus once.
  auto pressed = [this](Key k) { return _keys[Index(k)].pressed; };
  auto pad = [this](GamepadButton b) { return _pads[Index(b)].pressed; };
  if (pressed(Key::Tab)) es->Navigate(NavigateDirection::Next);
  if (pressed(Key::ShiftTab)) es->Navigate(NavigateDirection::Previous);
  if (pressed(Key::Up) || pad(GamepadButton::DPadUp)) es->Navigate(NavigateDirection::Up);
  if (pressed(Key::Down) || pad(GamepadButton::DPadDown)) es->Navigate(NavigateDirection::Down);
  if (pressed(Key::Left) || pad(GamepadButton::DPadLeft)) es->Navigate(NavigateDirection::Left);
  if (pressed(Key::Right) || pad(GamepadButton::DPadRight)) es->Navigate(NavigateDirection::Right);
}

// Merges the sources of each named button into one state, then discards the edges so that each is
// seen by a single latch.
void Input::LatchButtons() {
  for (size_t i = 0; i < _named.size(); ++i) {
    const NamedSources& src = NAMED_SOURCES[i];
    bool held = false, pressed = false, released = false;
    auto take = [&](const Source& s) {
      held |= s.held;
      pressed |= s.pressed;
      released |= s.released;
    };
    for (int k = 0; k < src.keyCount; ++k) take(_keys[Index(src.keys[k])]);
    for (int p = 0; p < src.padCount; ++p) {
      // Start belongs to one of Submit and Pause at a time.
      const bool start = src.pads[p] == GamepadButton::Start;
      const bool pause = i == static_cast<size_t>(ButtonName::Pause);
      // Skips Start for whichever of the two names does not own it now. Switching ownership while
      // Start is held moves the held state without a down, so one press is not taken as two.
      if (start && pause != _startIsPause) continue;
      take(_pads[Index(src.pads[p])]);
    }
    Named& n = _named[i];
    // n.held is still last frame's value here, so it must be written last. Pressing a second
    // source while the first holds the button gives no new down, and up waits until no source is
    // held. A tap between frames yields down and up together with held false.
    n.down = pressed && !n.held;
    n.up = released && !held;
    n.held = held;
  }
  for (Source& s : _keys) s.pressed = s.released = false;
  for (Source& s : _pads) s.pressed = s.released = false;
}

Vec2 Input::KeySteer() const {
  auto held = [this](Key k) { return _keys[Index(k)].held ? 1.0f : 0.0f; };
  auto pad = [this](GamepadButton b) { return _pads[Index(b)].held ? 1.0f : 0.0f; };
  // Each side is capped at 1, so D and Right together push no harder than one of them, and
  // opposite sides cancel. W with D gives (1, 1), normalised to about (0.71, 0.71).
  float x = std::min(1.0f, held(Key::D) + held(Key::Right) + pad(GamepadButton::DPadRight)) -
            std::min(1.0f, held(Key::A) + held(Key::Left) + pad(GamepadButton::DPadLeft));
  float y = std::min(1.0f, held(Key::W) + held(Key::Up) + pad(GamepadButton::DPadUp)) -
            std::min(1.0f, held(Key::S) + held(Key::Down) + pad(GamepadButton::DPadDown));
  return mathf::Normalized(Vec2{x, y});
}

void Input::UpdateSteer() {
  Vec2 previous = _steer;
  // Keys and stick add up before the clamp: (1, 0) plus (0.5, 0) reads as (1, 0).
  _steer = mathf::ClampMagnitude(KeySteer() + _stick, 1.0f);
  bool active = glm::length(_steer) > mathf::EPSILON;
  if (active && !_steering) {
    _steering = true;
    onSteer.Invoke(mathf::Normalized(_steer), SteerPhase::Began);
  } else if (active && _steer != previous) {
    onSteer.Invoke(mathf::Normalized(_steer), SteerPhase::Executing);
  } else if (!active && _steering) {
    _steering = false;
    // The current vector is about zero by now, so the last frame's supplies the direction.
    onSteer.Invoke(mathf::Normalized(previous), SteerPhase::Ended);
  }
}

std::string Input::CutLabel(const std::string& label) {
  constexpr size_t MAX = 80;
  if (label.size() <= MAX) return label;
  // Steps back while the first dropped byte is a UTF-8 continuation byte. If a two-byte character
  // occupies bytes 79 and 80, end becomes 79 and the character is dropped whole.
  size_t end = MAX;
  while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) --end;  // whole chars
  return label.substr(0, end) + "...";
}

// Fires every due line in file order. A line not yet due holds back those after it, even ones
// timed on the other clock.
void Input::RunScript() {
  if (!_script || !_scriptError.empty()) return;
  const auto& events = _script->events();
  while (_nextLine < events.size()) {
    const InputScriptEvent& e = events[_nextLine];
    double now = e.clock == InputScriptEvent::Clock::Game
                     ? Time::timeAsDouble()
                     : static_cast<double>(Time::unscaledTime());
    // The small tolerance keeps floating-point rounding from delaying a line by a frame.
    if (now + 1e-9 < e.time) break;
    // A failing line counts as fired too, so after a failure on the last line scriptFinished() is
    // true as well; scriptError() tells the cases apart.
    ++_nextLine;
    FireLine(e);
    if (!_scriptError.empty()) break;
  }
}

void Input::FireLine(const InputScriptEvent& e) {
  using Kind = InputScriptEvent::Kind;
  EventSystem* es = EventSystem::current();
  Vec2 p = Canvas::ReferencePointToScreen(e.position);
  switch (e.kind) {
    case Kind::Down:
      if (es) es->PointerDown(SCRIPT_POINTER_ID, p);
      break;
    case Kind::Drag:
      if (es) es->PointerMove(SCRIPT_POINTER_ID, p);
      break;
    case Kind::Up:
      if (es) es->PointerUp(SCRIPT_POINTER_ID, p);
      break;
    case Kind::Key:
      SetKey(e.key, true);
      // Queued for the next BeginFrame, which releases it before running the script again.
      _tapsToRelease.push_back(e.key);
      break;
    case Kind::KeyDown:
      SetKey(e.key, true);
      break;
    case Kind::KeyUp:
      SetKey(e.key, false);
      break;
    case Kind::App:
      if (onApplicationPause)
        onApplicationPause(e.background);
      else if (Runtime* rt = Runtime::Current())
        rt->SetPaused(e.background);
      break;
    case Kind::Click: {
      std::string where = _script->file() + ":" + std::to_string(e.line);
      // Without an EventSystem this is null as well, so the click fails the script just as a
      // missing button does.
      Button* b = es ? es->FindButton(e.label) : nullptr;
      if (!b) {
        // The rest of the script was written for a screen that is not there: the run failed.
        _scriptError = where + ": no visible button \"" + CutLabel(e.label) +
                       "\" to click at t=" + std::to_string(Time::time());
        break;
      }
      // A covered button gives only a warning, and the script goes on.
      if (!es->ClickAt(*b, SCRIPT_POINTER_ID))
        Log::Warning(where + ": the click on \"" + e.label + "\" landed on something above it");
      break;
    }
  }
}
