// Keyboard focus: Tab walks the reachable buttons in hierarchy order, the arrows move to the
// nearest button that way inside a focus group only, and the group's ring shows on the focused
// button while the keyboard is in use.
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/ui/FocusGroup.h"

namespace {

using uitest::MakeButton;
using uitest::MakeCanvas;
using uitest::MakeImage;

// Builds the same five buttons for each test but no focus group, so a test can check the behaviour
// without a group first and then call AddGroup.
class FocusGroupTest : public ::testing::Test {
 protected:
  // Creation order is also hierarchy order, and the Tab test relies on it: TopLeft, TopRight,
  // BottomLeft, BottomRight, Wide. Y grows upwards, so the row at 1000 is above the row at 800.
  void SetUp() override {
    canvas = MakeCanvas(rt, "Canvas");
    // A 2 × 2 grid of buttons, then one wide button under it.
    topLeft = MakeButton(rt, canvas->transform(), "TopLeft", {100, 1000, 200, 100});
    topRight = MakeButton(rt, canvas->transform(), "TopRight", {700, 1000, 200, 100});
    bottomLeft = MakeButton(rt, canvas->transform(), "BottomLeft", {100, 800, 200, 100});
    bottomRight = MakeButton(rt, canvas->transform(), "BottomRight", {700, 800, 200, 100});
    wide = MakeButton(rt, canvas->transform(), "Wide", {100, 500, 800, 100});
  }
  // Puts the group on the canvas object itself, so all five buttons are inside it. The ring's
  // starting rect does not matter, since the group places it.
  FocusGroup* AddGroup() {
    ring =
        MakeImage(rt, canvas->transform(), "Ring", {0, 0, 10, 10})->GetComponent<RectTransform>();
    // The ring lies over the focused button, so it must not take the pointer in the button's
    // place.
    ring->GetComponent<Image>()->raycastTarget = false;
    FocusGroup* g = canvas->gameObject().AddComponent<FocusGroup>();
    g->ring = ring;
    g->padding = 10;
    return g;
  }
  Runtime rt;  // the screen is the reference: screen pixels equal reference pixels
  // Must stay declared after rt: members are initialised in this order, and the current event
  // system is there only once the runtime exists.
  EventSystem* es = EventSystem::current();
  Canvas* canvas = nullptr;
  Button *topLeft = nullptr, *topRight = nullptr, *bottomLeft = nullptr, *bottomRight = nullptr,
         *wide = nullptr;
  RectTransform* ring = nullptr;
};

// Works without a focus group. The first Next already leaves TopLeft, because that button has the
// focus before any key; three more steps pass the bottom row and reach Wide.
TEST_F(FocusGroupTest, TabStepsThroughTheButtonsInOrderAndWraps) {
  EXPECT_EQ(es->focusedButton(), topLeft);
  EXPECT_FALSE(es->focusVisible());
  EXPECT_TRUE(es->Navigate(NavigateDirection::Next));
  EXPECT_EQ(es->focusedButton(), topRight);
  EXPECT_TRUE(es->focusVisible());
  for (int i = 0; i < 3; ++i) es->Navigate(NavigateDirection::Next);
  EXPECT_EQ(es->focusedButton(), wide);
  es->Navigate(NavigateDirection::Next);
  EXPECT_EQ(es->focusedButton(), topLeft) << "wraps to the first";
  es->Navigate(NavigateDirection::Previous);
  EXPECT_EQ(es->focusedButton(), wide) << "and back to the last";
  // A button that cannot be pressed is passed by.
  topLeft->SetInteractable(false);
  es->Navigate(NavigateDirection::Next);
  EXPECT_EQ(es->focusedButton(), topRight);
}

TEST_F(FocusGroupTest, ArrowsMoveOnlyInsideAGroupToTheNearestButtonThatWay) {
  EXPECT_FALSE(es->Navigate(NavigateDirection::Down)) << "out of a group the arrows steer";
  EXPECT_EQ(es->focusedButton(), topLeft);
  AddGroup();
  struct Step {
    NavigateDirection direction;
    Button* expected;
  };
  // Each step starts where the one before it ended. A direction with no button that way keeps the
  // focus, as with the second Down on Wide. Going up from Wide, whose centre is at x = 500, both
  // bottom buttons are equally far (centres at 200 and 800), and the earlier one is expected.
  const Step steps[] = {
      {NavigateDirection::Right, topRight}, {NavigateDirection::Down, bottomRight},
      {NavigateDirection::Down, wide},      {NavigateDirection::Down, wide},
      {NavigateDirection::Up, bottomLeft},  {NavigateDirection::Left, bottomLeft},
      {NavigateDirection::Up, topLeft},
  };
  for (const Step& s : steps) {
    es->Navigate(s.direction);
    EXPECT_EQ(es->focusedButton(), s.expected) << "towards " << static_cast<int>(s.direction);
  }
}

TEST_F(FocusGroupTest, TheRingFramesTheFocusedButtonWhileTheKeyboardIsUsed) {
  AddGroup();
  // The ring is brought up to date by the frame, so each change below needs a tick before it is
  // checked.
  rt.Tick(1.0 / 60);
  EXPECT_FALSE(ring->gameObject().activeSelf()) << "no ring before a key";
  es->Navigate(NavigateDirection::Down);
  rt.Tick(1.0 / 60);
  ASSERT_TRUE(ring->gameObject().activeSelf());
  // Down from TopLeft lands on BottomLeft at (100, 800, 200, 100). A padding of 10 on each side
  // gives (90, 790, 220, 120).
  Rect r = ring->ScreenRect();
  EXPECT_NEAR(r.x, 90, 0.01);
  EXPECT_NEAR(r.y, 790, 0.01);
  EXPECT_NEAR(r.w, 220, 0.01);
  EXPECT_NEAR(r.h, 120, 0.01);
  // A pointer press puts the ring away; Enter brings it back.
  es->PointerDown(0, {1200, 2600});
  // The point is clear of all five buttons, so the press clicks nothing and only ends keyboard
  // use.
  es->PointerUp(0, {1200, 2600});
  rt.Tick(1.0 / 60);
  EXPECT_FALSE(ring->gameObject().activeSelf());
  es->SubmitFocused();
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(ring->gameObject().activeSelf());
}

TEST_F(FocusGroupTest, TheLatestGroupLeadsAndAButtonCoveredByItIsNotReached) {
  AddGroup();
  Canvas* top = MakeCanvas(rt, "Panel", 5);
  // The backdrop spans the whole reference area on a higher canvas, so it covers all five buttons
  // and leaves Close as the only one to reach.
  MakeImage(rt, top->transform(), "Backdrop", {0, 0, 1248, 2688}, {0, 0, 0, 1});
  Button* close = MakeButton(rt, top->transform(), "Close", {500, 300, 200, 100});
  FocusGroup* panel = top->gameObject().AddComponent<FocusGroup>();
  EXPECT_EQ(FocusGroup::Leading(), panel);
  es->Navigate(NavigateDirection::Next);
  EXPECT_EQ(es->focusedButton(), close) << "the buttons under the panel cannot be reached";
  EXPECT_FALSE(es->Navigate(NavigateDirection::Up)) << "nothing above it in its group";
  // A group on an inactive object must give up the lead, or the keys would stay bound to a hidden
  // panel.
  top->gameObject().SetActive(false);
  EXPECT_NE(FocusGroup::Leading(), panel);
}

}  // namespace
