// Input: window points to screen pixels, keyboard and gamepad steering and buttons with their
// per-frame edges, Enter on the focused button, and the SDL event translation.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "../ui/UiTestKit.h"
#include "runtime/input/Input.h"
#include "runtime/render/Renderer.h"

namespace {

using uitest::MakeButton;
using uitest::MakeCanvas;
using uitest::PointerProbe;

// Button edges are counted in frames, so what matters below is mostly how many Ticks run between
// two inputs, not how long each one is.
constexpr double FRAME = 1.0 / 60;

// Compares each coordinate with a small tolerance, since scaling and unit-length directions such
// as 0.70710678 are rounded.
void ExpectVec(Vec2 got, Vec2 want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST(InputWindowTest, WindowPointsMapToScreenPixelsThroughTheLetterbox) {
  struct Case {
    Vec2 window, windowSize, screen;
  };
  // In a 1000 by 1344 window the screen fits at scale 0.5, so it is 624 wide with bars of (1000 -
  // 624) / 2 = 188. Window x 500 is then (500 - 188) / 0.5 = 624. Window y runs down and screen y
  // runs up, so the top edge maps to 2688.
  const Vec2 SCREEN{1248, 2688};
  for (const Case& c : {
           Case{{0, 0}, {624, 1344}, {0, 2688}},  // same aspect, half size
           Case{{312, 672}, {624, 1344}, {624, 1344}},
           Case{{188, 0}, {1000, 1344}, {0, 2688}},  // bars left and right
           Case{{500, 1344}, {1000, 1344}, {624, 0}},
           Case{{0, 328}, {624, 2000}, {0, 2688}},  // bars above and below
           Case{{624, 1672}, {624, 2000}, {1248, 0}},
       }) {
    ExpectVec(Input::WindowToScreen(c.window, c.windowSize, SCREEN), c.screen);
  }
}

class InputTest : public ::testing::Test {
 protected:
  // Built with its default size, on which the tests below rely: an image of 1248 by 2688 covers
  // the screen. It has to be declared before the Input pointer that is read from it.
  Runtime rt;
  Input* in = Input::current();
};

TEST_F(InputTest, WindowPointersReachTheEventSystemAndBarsAreIgnored) {
  ASSERT_NE(in, nullptr);
  Canvas* c = MakeCanvas(rt, "Canvas");
  PointerProbe* probe = uitest::MakeImage(rt, c->transform(), "Area", {0, 0, 1248, 2688})
                            ->gameObject()
                            .AddComponent<PointerProbe>();
  in->SetWindowSize(1000, 1344);  // screen shown at half size, 188-pixel bars
  // x 100 is left of the 188-pixel bar's edge, so neither the press nor its release may reach the
  // probe.
  in->WindowPointerDown(Input::MOUSE_POINTER_ID, {100, 500});  // in the left bar
  in->WindowPointerUp(Input::MOUSE_POINTER_ID, {100, 500});
  EXPECT_TRUE(probe->log.empty());
  // (500 - 188) * 2 = 624 across and (1344 - 1044) * 2 = 600 up from the bottom.
  in->WindowPointerDown(Input::MOUSE_POINTER_ID, {500, 1044});
  in->WindowPointerMove(Input::MOUSE_POINTER_ID, {510, 1034});
  in->WindowPointerUp(Input::MOUSE_POINTER_ID, {510, 1034});
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down 624,600", "drag 644,620", "up 644,620"}));
}

TEST_F(InputTest, KeysSteerInScreenAxesWithUnitLength) {
  struct Case {
    std::vector<Key> keys;
    Vec2 steer;
  };
  const float D = 0.70710678f;
  // Opposite keys cancel, two keys for the same direction count once, and a diagonal is scaled to
  // length 1 so that it is no faster than a straight line.
  for (const Case& c : {Case{{Key::W}, {0, 1}}, Case{{Key::W, Key::D}, {D, D}},
                        Case{{Key::A, Key::D}, {0, 0}}, Case{{Key::Up, Key::Left}, {-D, D}},
                        Case{{Key::S, Key::Down}, {0, -1}}, Case{{}, {0, 0}}}) {
    for (Key k : c.keys) in->SetKey(k, true);
    rt.Tick(FRAME);
    ExpectVec(Input::GetAxis2D("Steer"), c.steer);
    // Without this the keys of one case would still be held in the next.
    in->ReleaseAll();
  }
  EXPECT_EQ(Input::GetAxis2D("Other"), (Vec2{0, 0}));
}

TEST_F(InputTest, StickHasARadialDeadZoneAndAddsToKeys) {
  struct Case {
    Vec2 stick, steer;
  };
  // The dead zone goes by the stick's length, not by each axis. The figures fit a radius of 0.2
  // with a linear rise to 1 beyond it: (0.6 - 0.2) / 0.8 = 0.5. A corner reading of (1, 1) is
  // brought back to length 1.
  for (const Case& c :
       {Case{{0.1f, 0.1f}, {0, 0}}, Case{{0, -0.2f}, {0, 0}}, Case{{0.6f, 0}, {0.5f, 0}},
        Case{{1, 0}, {1, 0}}, Case{{1, 1}, {0.70710678f, 0.70710678f}}}) {
    in->SetGamepadStick(c.stick);
    rt.Tick(FRAME);
    ExpectVec(in->steer(), c.steer);
  }
  // Stick and keys are added first and limited afterwards: (0.5, 1) is about 1.118 long, so it
  // comes out near (0.447, 0.894).
  in->SetGamepadStick({0.6f, 0});
  in->SetKey(Key::W, true);
  rt.Tick(FRAME);
  ExpectVec(in->steer(), glm::normalize(Vec2{0.5f, 1}) * 1.0f);
}

TEST_F(InputTest, ButtonEdgesLastOneFrame) {
  in->SetKey(Key::Space, true);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Dash"));
  EXPECT_TRUE(Input::GetButton("Dash"));
  // The button is already held by Space, so the pad joining in gives no new down edge, and the up
  // edge waits until the last source lets go.
  in->SetGamepadButton(GamepadButton::South, true);  // a second source of the same button
  rt.Tick(FRAME);
  EXPECT_FALSE(Input::GetButtonDown("Dash"));
  in->SetKey(Key::Space, false);
  rt.Tick(FRAME);
  EXPECT_FALSE(Input::GetButtonUp("Dash"));  // still held by the pad
  in->SetGamepadButton(GamepadButton::South, false);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonUp("Dash"));
  EXPECT_FALSE(Input::GetButton("Dash"));

  // Pressed and released between two frames: down and up in the same frame.
  in->SetGamepadButton(GamepadButton::West, true);
  // No Tick runs between press and release, yet the tap must not be lost: both edges are reported
  // in the next frame though the button is no longer held.
  in->SetGamepadButton(GamepadButton::West, false);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Interact"));
  EXPECT_TRUE(Input::GetButtonUp("Interact"));
  EXPECT_FALSE(Input::GetButton("Interact"));
  rt.Tick(FRAME);
  EXPECT_FALSE(Input::GetButtonDown("Interact"));

  in->SetKey(Key::Escape, true);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Back"));
  EXPECT_FALSE(Input::GetButtonDown("Nonsense"));
}

TEST_F(InputTest, EnterPressesTheFocusedButton) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  uitest::ClickCounter first, second;
  first.Attach(*MakeButton(rt, c->transform(), "First", {0, 0, 100, 100}));
  Button* b2 = MakeButton(rt, c->transform(), "Second", {200, 0, 100, 100});
  second.Attach(*b2);
  // No focus has been set yet, and Enter goes to the first button.
  in->SetKey(Key::Enter, true);
  rt.Tick(FRAME);
  // Enter has to come up for a frame, so that the next press is a new one.
  in->SetKey(Key::Enter, false);
  rt.Tick(FRAME);
  EXPECT_EQ(first.count, 1);
  EventSystem::current()->SetFocusedButton(b2);
  in->SetKey(Key::Enter, true);
  rt.Tick(FRAME);
  EXPECT_EQ(second.count, 1);
}

TEST_F(InputTest, SteeringReportsBeganExecutingEnded) {
  std::vector<std::pair<Vec2, SteerPhase>> heard;
  // Four frames give three notices, because a frame with unchanged steering sends none.
  in->onSteer.AddListener([&](Vec2 d, SteerPhase p) { heard.emplace_back(d, p); });
  in->SetKey(Key::W, true);
  rt.Tick(FRAME);
  rt.Tick(FRAME);  // unchanged: nothing
  in->SetKey(Key::D, true);
  rt.Tick(FRAME);
  in->ReleaseAll();
  rt.Tick(FRAME);
  ASSERT_EQ(heard.size(), 3u);
  const float D = 0.70710678f;
  EXPECT_EQ(heard[0].second, SteerPhase::Began);
  ExpectVec(heard[0].first, {0, 1});
  EXPECT_EQ(heard[1].second, SteerPhase::Executing);
  ExpectVec(heard[1].first, {D, D});
  EXPECT_EQ(heard[2].second, SteerPhase::Ended);
  // The closing notice carries the last direction steered, not zero.
  ExpectVec(heard[2].first, {D, D});
}

TEST_F(InputTest, TranslatesSdlKeyboardMouseAndFingers) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  PointerProbe* probe = uitest::MakeImage(rt, c->transform(), "Area", {0, 0, 1248, 2688})
                            ->gameObject()
                            .AddComponent<PointerProbe>();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_E;
  in->HandleSdlEvent(e);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Interact"));

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  // No window size has been set, so window and screen pixels match and only y is turned over: 2688
  // - 2588 = 100.
  e.button.y = 2588;
  in->HandleSdlEvent(e);
  // SDL also sends touches as mouse events marked with this id; taking them in would count a
  // finger twice.
  e.button.which = SDL_TOUCH_MOUSEID;  // a touch's mouse copy: ignored
  e.type = SDL_MOUSEBUTTONUP;
  in->HandleSdlEvent(e);
  e.button.which = 0;
  in->HandleSdlEvent(e);

  e = {};
  e.type = SDL_FINGERDOWN;
  // SDL's finger ids can be any number, so they are mapped to pointer ids counted up from the
  // first touch id. Finger positions are fractions of the window: 0.5 gives 624,1344.
  e.tfinger.fingerId = 41;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  in->HandleSdlEvent(e);
  e.tfinger.fingerId = 42;
  in->HandleSdlEvent(e);
  ASSERT_EQ(probe->data.size(), 4u);
  EXPECT_EQ(probe->log[0], "down 100,100");
  EXPECT_EQ(probe->log[1], "up 100,100");
  EXPECT_EQ(probe->data[0].pointerId, Input::MOUSE_POINTER_ID);
  EXPECT_EQ(probe->log[2], "down 624,1344");
  EXPECT_EQ(probe->data[2].pointerId, Input::FIRST_TOUCH_POINTER_ID);
  EXPECT_EQ(probe->data[3].pointerId, Input::FIRST_TOUCH_POINTER_ID + 1);
}

// F11 and Alt+Enter switch the window; Alt+Enter is not Enter, so it presses no button, and a
// key comes up even when its modifier was let go first.
TEST_F(InputTest, F11AndAltEnterAskForFullscreenAndTabKeysMoveTheFocus) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  uitest::ClickCounter clicks;
  Button* first = MakeButton(rt, c->transform(), "First", {0, 0, 100, 100});
  Button* second = MakeButton(rt, c->transform(), "Second", {200, 0, 100, 100});
  clicks.Attach(*first);
  // Sends one key event through the SDL translation, with the modifiers held at that moment.
  auto key = [this](SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    in->HandleSdlEvent(e);
  };
  key(SDL_SCANCODE_F11, true);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Fullscreen"));
  key(SDL_SCANCODE_F11, false);
  rt.Tick(FRAME);
  key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Fullscreen"));
  EXPECT_EQ(clicks.count, 0) << "Alt+Enter is not Enter";
  // The release carries no Alt, yet it has to end the Fullscreen press that began with Alt, or
  // that button would stay held.
  key(SDL_SCANCODE_RETURN, false);  // Alt came up first
  rt.Tick(FRAME);
  EXPECT_FALSE(Input::GetButton("Fullscreen"));
  key(SDL_SCANCODE_RETURN, true);
  rt.Tick(FRAME);
  EXPECT_EQ(clicks.count, 1) << "a plain Enter after it still presses";
  key(SDL_SCANCODE_RETURN, false);

  EventSystem* es = EventSystem::current();
  key(SDL_SCANCODE_TAB, true);
  rt.Tick(FRAME);
  EXPECT_EQ(es->focusedButton(), second);
  key(SDL_SCANCODE_TAB, false);
  // Shift turns the direction round, so the focus goes back from the second button to the first.
  key(SDL_SCANCODE_TAB, true, KMOD_LSHIFT);
  rt.Tick(FRAME);
  EXPECT_EQ(es->focusedButton(), first);
  EXPECT_TRUE(es->focusVisible());
}

}  // namespace

namespace {

TEST(InputDisplayTest, EventsQueuedForTheDisplayAreSeenTheSameFrame) {
  // The event queue alone, no video: what a window would deliver.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    // The inner block ends the Runtime before the SDL events it reads from are shut down.
    Runtime rt;
    ASSERT_NE(Renderer::AddHeadless(rt), nullptr);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    // SDL_PushEvent returns 1 only when the event was really queued; 0 means it was filtered out.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // A single Tick has to both empty the queue and work out the button edges, in that order, or
    // Dash would come a frame late.
    rt.Tick(1.0 / 60);
    EXPECT_TRUE(Input::GetButtonDown("Dash"));
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
