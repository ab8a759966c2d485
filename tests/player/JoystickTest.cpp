// The virtual joystick: trailing and fixed base, distance limit, phases, game states.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "player/Joystick.h"
#include "runtime/core/Runtime.h"

namespace {

// Feeds made-up pointer events to a joystick and records each direction and phase it sends out.
// Make builds a fresh runtime for a given screen size and base mode, and Pointer turns a phase
// into the matching handler call. The stick only steers while the game is in Playing, so tests set
// that state before touching it. Leaving Playing or disabling the stick must end the steering,
// which the record shows as a final Ended event.
struct Sent {
  Vec2 direction;
  InputArea::State state;
};

class JoystickTest : public ::testing::Test {
 protected:
  // Can be called repeatedly in one test. The old runtime is destroyed before the new one is
  // built, and the record is cleared afterwards because that teardown may still send an event. The
  // stick is configured while inactive, so its base mode is set before it wakes.
  void Make(int width, int height, bool fix) {
    RuntimeOptions o;
    o.screenWidth = width;
    o.screenHeight = height;
    rt.reset();
    rt = std::make_unique<Runtime>(o);
    GameObject* g = rt->scene().CreateGameObject("Game");
    game = g->AddComponent<Game>();
    GameObject* j = rt->scene().CreateGameObject("Joystick");
    j->SetActive(false);
    stick = j->AddComponent<Joystick>();
    stick->fix = fix;
    stick->visible = false;
    j->SetActive(true);
    sent.clear();
    stick->onJoystickUpdated().Add([this](Vec2 d, InputArea::State s) { sent.push_back({d, s}); });
  }
  void Pointer(InputArea::State s, Vec2 at) {
    PointerEventData data;
    data.position = at;
    if (s == InputArea::State::Began) stick->OnPointerDown(data);
    if (s == InputArea::State::Executing) stick->OnDrag(data);
    if (s == InputArea::State::Ended) stick->OnPointerUp(data);
  }
  std::vector<Sent> sent;  // outlives the runtime, whose teardown still ends the steering
  std::unique_ptr<Runtime> rt;
  Game* game = nullptr;
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, BaseTrailsOrStaysAndTheHandleStopsAtTheLimit) {
  struct Case {
    bool fix;
    Vec2 base, handle;
  };
  // At height 2688 the limit is 100, and the drag covers 300. A trailing base is pulled along by
  // the surplus 200, from 500 to 700, with the handle at the finger on 800. A fixed base stays at
  // 500 and the handle stops at 600.
  for (Case c : {Case{false, {700, 500}, {800, 500}}, Case{true, {500, 500}, {600, 500}}}) {
    Make(1248, 2688, c.fix);
    game->SetState(Game::States::Playing);
    Pointer(InputArea::State::Began, {500, 500});
    Pointer(InputArea::State::Executing, {800, 500});
    EXPECT_EQ(stick->startFocus, c.base) << "fix " << c.fix;
    EXPECT_EQ(stick->focus, c.handle) << "fix " << c.fix;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].direction, Vec2(1, 0));
    EXPECT_EQ(sent[1].state, InputArea::State::Executing);
  }
}

TEST_F(JoystickTest, LimitScalesWithScreenHeight) {
  Make(624, 1344, false);
  // Half the height of the other tests' screen gives half their limit of 100.
  EXPECT_FLOAT_EQ(Joystick::DISTANCE_MAX(), 50);
}

TEST_F(JoystickTest, TapWithoutMovementSendsZeroTwice) {
  Make(1248, 2688, false);
  game->SetState(Game::States::Playing);
  Pointer(InputArea::State::Began, {300, 300});
  Pointer(InputArea::State::Ended, {300, 300});
  // Press and release each send one event, both with a zero direction, so a tap never steers.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].direction, Vec2(0));
  EXPECT_EQ(sent[1].direction, Vec2(0));
  EXPECT_EQ(sent[1].state, InputArea::State::Ended);
}

TEST_F(JoystickTest, NothingOutsidePlayingAndLeavingPlayingEndsSteering) {
  Make(1248, 2688, false);
  game->SetState(Game::States::Home);
  // Drops anything sent by the change of state, so the emptiness check covers the pointer events
  // alone.
  sent.clear();
  Pointer(InputArea::State::Began, {300, 300});
  Pointer(InputArea::State::Executing, {300, 400});
  EXPECT_TRUE(sent.empty()) << "no event while at home";
  game->SetState(Game::States::Playing);
  Pointer(InputArea::State::Began, {300, 300});
  Pointer(InputArea::State::Executing, {300, 400});
  sent.clear();
  // The finger is never lifted here; the change of state by itself has to end the steering.
  game->SetState(Game::States::Lose);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].state, InputArea::State::Ended);
  EXPECT_EQ(sent[0].direction, Vec2(0, 1)) << "the last direction is sent again";
  sent.clear();
  stick->SetEnabled(false);
  ASSERT_EQ(sent.size(), 1u) << "disabling ends steering too";
  EXPECT_EQ(sent[0].state, InputArea::State::Ended);
}

}  // namespace
