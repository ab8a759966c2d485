// Pointer routing: the topmost target wins, inactive and non-interactable things are passed by,
// clicks need down and up on the same button, drags and ups follow the down; focus and lookup
// of buttons by name or label.
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Slider.h"

namespace {

using uitest::ClickCounter;
using uitest::MakeButton;
using uitest::MakeCanvas;
using uitest::PointerProbe;

class EventSystemTest : public ::testing::Test {
 protected:
  void Tap(Vec2 p) {
    es->PointerDown(0, p);
    es->PointerUp(0, p);
  }
  Runtime rt;  // the screen is the reference: screen pixels equal reference pixels
  EventSystem* es = EventSystem::current();
};

TEST_F(EventSystemTest, HigherSortingOrderWinsThenLaterSiblingThenInactiveIsPassedBy) {
  Canvas* low = MakeCanvas(rt, "Low", 0);
  Canvas* high = MakeCanvas(rt, "High", 3);
  Button* under = MakeButton(rt, low->transform(), "Under", {0, 0, 400, 400});
  Button* over = MakeButton(rt, high->transform(), "Over", {100, 100, 400, 400});
  ClickCounter u, o;
  u.Attach(*under);
  o.Attach(*over);

  Tap({200, 200});  // both cover it
  EXPECT_EQ(o.count, 1);
  EXPECT_EQ(u.count, 0);
  Tap({50, 50});  // only the lower one is there
  EXPECT_EQ(u.count, 1);

  high->SetSortingOrder(-1);
  Tap({200, 200});
  EXPECT_EQ(u.count, 2);
  EXPECT_EQ(o.count, 1);

  // Inside one canvas the sibling drawn later is on top.
  Button* later = MakeButton(rt, low->transform(), "Later", {150, 150, 100, 100});
  ClickCounter l;
  l.Attach(*later);
  Tap({200, 200});
  EXPECT_EQ(l.count, 1);
  later->gameObject().SetActive(false);
  Tap({200, 200});
  EXPECT_EQ(l.count, 1);
  EXPECT_EQ(u.count, 3);
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameButton) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  Button* a = MakeButton(rt, c->transform(), "A", {0, 0, 100, 100});
  Button* b = MakeButton(rt, c->transform(), "B", {200, 0, 100, 100});
  ClickCounter ca, cb;
  ca.Attach(*a);
  cb.Attach(*b);

  es->PointerDown(0, {50, 50});
  es->PointerUp(0, {250, 50});  // released over B
  es->PointerDown(0, {250, 50});
  es->PointerMove(0, {500, 500});
  es->PointerUp(0, {500, 500});  // released over nothing
  EXPECT_EQ(ca.count + cb.count, 0);

  es->PointerDown(0, {50, 50});
  es->PointerMove(0, {250, 50});  // wanders off and comes back
  es->PointerUp(0, {60, 40});
  EXPECT_EQ(ca.count, 1);
  EXPECT_EQ(cb.count, 0);
  EXPECT_FALSE(es->IsPointerDown(0));
}

TEST_F(EventSystemTest, NonInteractableOrDisabledButtonGetsNoClickAndStillCovers) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  PointerProbe* area = uitest::MakeImage(rt, c->transform(), "Area", {0, 0, 1248, 2688})
                           ->gameObject()
                           .AddComponent<PointerProbe>();
  Button* b = MakeButton(rt, c->transform(), "Heal", {0, 0, 100, 100});
  ClickCounter cc;
  cc.Attach(*b);

  b->SetInteractable(false);
  Tap({50, 50});
  b->SetInteractable(true);
  b->SetEnabled(false);
  Tap({50, 50});
  EXPECT_EQ(cc.count, 0);
  // The button's image still takes the pointer: the area under it hears nothing.
  EXPECT_TRUE(area->log.empty());

  b->SetEnabled(true);
  Tap({50, 50});
  EXPECT_EQ(cc.count, 1);
  Tap({500, 500});
  EXPECT_EQ(area->log, (std::vector<std::string>{"down 500,500", "up 500,500"}));
}

TEST_F(EventSystemTest, DragsAndUpGoToTheObjectThatGotTheDown) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  PointerProbe* probe = uitest::MakeImage(rt, c->transform(), "Pad", {0, 0, 300, 300})
                            ->gameObject()
                            .AddComponent<PointerProbe>();
  // A label on it is no raycast target; a child image bubbles up to the probe.
  uitest::MakeImage(rt, probe->transform(), "Knob", {100, 100, 50, 50});

  es->PointerDown(7, {120, 120});
  es->PointerMove(7, {200, 130});
  es->PointerMove(7, {900, 1000});  // far outside the pad
  es->PointerUp(7, {950, 1000});
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down 120,120", "drag 200,130", "drag 900,1000",
                                                  "up 950,1000"}));
  ASSERT_EQ(probe->data.size(), 4u);
  EXPECT_EQ(probe->data[1].delta, (Vec2{80, 10}));
  EXPECT_EQ(probe->data[2].delta, (Vec2{700, 870}));
  EXPECT_EQ(probe->data[3].pressPosition, (Vec2{120, 120}));
  EXPECT_EQ(probe->data[3].pointerId, 7);

  // Moves of a pointer that is not down reach nobody; a disabled handler gets nothing.
  es->PointerMove(7, {100, 100});
  probe->SetEnabled(false);
  es->PointerDown(1, {100, 100});
  es->PointerUp(1, {100, 100});
  EXPECT_EQ(probe->log.size(), 4u);
}

TEST_F(EventSystemTest, FindsVisibleButtonsByNameOrLabel) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  Button* play =
      MakeButton(rt, c->transform(), "bPlay", {0, 0, 100, 100}, "<color=red>Play</color>");
  Button* hidden = MakeButton(rt, c->transform(), "bRetry", {0, 200, 100, 100}, "Retry");
  hidden->gameObject().SetActive(false);
  Button* off = MakeButton(rt, c->transform(), "bAway", {5000, 0, 100, 100}, "Away");

  EXPECT_EQ(es->FindButton("bPlay"), play);
  EXPECT_EQ(es->FindButton("Play"), play);
  EXPECT_EQ(es->FindButton(" Play "), play);
  EXPECT_EQ(es->FindButton("Retry"), nullptr);
  EXPECT_EQ(es->FindButton("Away"), nullptr);  // off the screen
  EXPECT_FALSE(EventSystem::IsVisible(*off));
  EXPECT_EQ(es->FindButton("Nothing"), nullptr);

  ClickCounter cc;
  cc.Attach(*play);
  EXPECT_TRUE(es->ClickAt(*play, 3));
  EXPECT_EQ(cc.count, 1);
}

TEST_F(EventSystemTest, FocusIsTheLastClickedOrTheFirstInteractableVisibleButton) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  Button* first = MakeButton(rt, c->transform(), "First", {0, 0, 100, 100});
  Button* second = MakeButton(rt, c->transform(), "Second", {200, 0, 100, 100});
  ClickCounter c1, c2;
  c1.Attach(*first);
  c2.Attach(*second);

  EXPECT_EQ(es->focusedButton(), first);
  first->SetInteractable(false);
  EXPECT_EQ(es->focusedButton(), second);
  first->SetInteractable(true);
  Tap({250, 50});
  EXPECT_EQ(es->focusedButton(), second);
  EXPECT_TRUE(es->SubmitFocused());
  EXPECT_EQ(c2.count, 2);

  second->gameObject().SetActive(false);
  EXPECT_EQ(es->focusedButton(), first);
  first->gameObject().SetActive(false);
  EXPECT_EQ(es->focusedButton(), nullptr);
  EXPECT_FALSE(es->SubmitFocused());
}

TEST_F(EventSystemTest, SliderFollowsPressAndDragAlongItsArea) {
  Canvas* c = MakeCanvas(rt, "Canvas");
  GameObject* root = uitest::MakeRect(rt, c->transform(), "Slider", {100, 100, 400, 40});
  root->AddComponent<Image>();
  GameObject* area = rt.scene().CreateGameObject("Fill Area", &root->transform());
  area->AddComponent<RectTransform>()->Stretch();
  GameObject* fill = rt.scene().CreateGameObject("Fill", &area->transform());
  RectTransform* fillRect = fill->AddComponent<RectTransform>();
  fillRect->Stretch();
  Slider* s = root->AddComponent<Slider>();
  s->fillRect = fillRect;
  s->minValue = 0;
  s->maxValue = 10;
  std::vector<float> changes;
  s->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

  es->PointerDown(0, {200, 120});  // a quarter along
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  EXPECT_FLOAT_EQ(fillRect->anchorMax.x, 0.25f);
  es->PointerMove(0, {400, 500});  // off the slider vertically, still dragging
  EXPECT_FLOAT_EQ(s->value(), 7.5f);
  es->PointerMove(0, {9999, 120});
  EXPECT_FLOAT_EQ(s->value(), 10);
  es->PointerMove(0, {9999, 120});  // no change, no event
  es->PointerUp(0, {9999, 120});
  EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10}));
  EXPECT_EQ(fill->GetComponent<RectTransform>()->ScreenRect().w, 400);

  s->wholeNumbers = true;
  s->SetValue(3.4f);
  EXPECT_FLOAT_EQ(s->value(), 3);
  s->SetInteractable(false);
  es->PointerDown(0, {500, 120});
  es->PointerUp(0, {500, 120});
  EXPECT_FLOAT_EQ(s->value(), 3);
}

}  // namespace
