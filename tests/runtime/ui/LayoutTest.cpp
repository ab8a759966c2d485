// Rect layout: anchors against the parent, the letterboxed reference canvas on real screens,
// Transform offsets and scales, and world-space canvases seen through the camera.
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/camera/Camera.h"

namespace {

using uitest::MakeCanvas;

// The expected values are written with at most three decimals, so the default tolerance has to
// absorb their rounding as well as float error.
void ExpectRect(const Rect& got, const Rect& want, float tolerance = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.w, want.w, tolerance);
  EXPECT_NEAR(got.h, want.h, tolerance);
}

// One element's layout inputs with the rect it should get on three screens. Rects have their
// origin at the bottom left, with y going up. The small screen halves each number; the wide one
// scales by 1920 / 2688 = 5/7 and then adds a left bar of 94.286.
struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect reference;  // expected, in reference pixels
  Rect small;      // expected on 624 × 1344
  Rect wide;       // expected on 1080 × 1920 (bars left and right)
};

// Worked through for "top centre": the anchor is at (624, 2688), the offset of -300 puts the pivot
// at (624, 2388), and a 400 × 200 rect hanging from its top centre starts at (424, 2188). On the
// wide screen x becomes 424 × 5/7 + 94.286 = 397.143. Where the anchors are apart, sizeDelta is
// added to their span: 1248 - 100 = 1148.
const AnchorCase ANCHOR_CASES[] = {
    {"top centre",
     {0.5f, 1},
     {0.5f, 1},
     {0.5f, 1},
     {0, -300},
     {400, 200},
     {424, 2188, 400, 200},
     {212, 1094, 200, 100},
     {397.143f, 1562.857f, 285.714f, 142.857f}},
    {"stretched with margins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-100, -200},
     {50, 100, 1148, 2488},
     {25, 50, 574, 1244},
     {130, 71.429f, 820, 1777.143f}},
    {"bottom-right corner",
     {1, 0},
     {1, 0},
     {1, 0},
     {-20, 40},
     {300, 100},
     {928, 40, 300, 100},
     {464, 20, 150, 50},
     {757.143f, 28.571f, 214.286f, 71.429f}},
    {"bar across the top",
     {0, 1},
     {1, 1},
     {0.5f, 1},
     {0, 0},
     {0, 120},
     {0, 2568, 1248, 120},
     {0, 1284, 624, 60},
     {94.286f, 1834.286f, 891.429f, 85.714f}},
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// AnchorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AnchorCase& c, std::ostream* os) {
  *os << c.name;
}

class AnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorTest, LaysOutInReferenceAndOnBothScreens) {
  const AnchorCase& c = GetParam();
  struct Screen {
    int w, h;
    Rect want;
  };
  for (const Screen& s :
       {Screen{1248, 2688, c.reference}, Screen{624, 1344, c.small}, Screen{1080, 1920, c.wide}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    // A new runtime for each screen, destroyed at the end of the pass, so no canvas or screen size
    // carries over to the next.
    Runtime rt({.screenWidth = s.w, .screenHeight = s.h});
    Canvas* canvas = MakeCanvas(rt, "Canvas");
    GameObject* go = rt.scene().CreateGameObject("Element", &canvas->transform());
    RectTransform* r = go->AddComponent<RectTransform>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.anchoredPosition;
    r->sizeDelta = c.sizeDelta;
    // Checks the anchor arithmetic alone, on the bare reference rect, so a failure here is told
    // apart from one in the mapping to the screen below.
    ExpectRect(r->LayoutIn({0, 0, UI_REFERENCE_WIDTH, UI_REFERENCE_HEIGHT}), c.reference);
    ExpectRect(r->ScreenRect(), s.want);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnchorTest, ::testing::ValuesIn(ANCHOR_CASES),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "top
                           // centre" becomes "top_centre". Case names must still differ after this
                           // change.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The smaller of the two ratios wins, and the space left over is split evenly. For 1080 × 1920
// that is 5/7, the canvas is 891.43 wide and each side bar 94.2857; for 1248 × 3688 the spare 1000
// pixels of height give 500 below and above.
TEST(LetterboxTest, ReferenceFitsInsideTheScreenCentred) {
  struct Case {
    int w, h;
    float scale, offsetX, offsetY;
  };
  for (const Case& c : {Case{1248, 2688, 1, 0, 0}, Case{624, 1344, 0.5f, 0, 0},
                        Case{1080, 1920, 5.0f / 7.0f, 94.2857f, 0}, Case{1248, 3688, 1, 0, 500}}) {
    UiMapping m = Canvas::ReferenceToScreen(c.w, c.h);
    EXPECT_NEAR(m.scale.x, c.scale, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(m.scale.y, c.scale, 1e-5f);
    EXPECT_NEAR(m.offset.x, c.offsetX, 1e-3f);
    EXPECT_NEAR(m.offset.y, c.offsetY, 1e-3f);
  }
}

// The screen is half the reference size, so the expected rects are the reference rects halved: the
// child at (610, 400, 380, 500) becomes (305, 200, 190, 250).
TEST(LayoutTest, ChildrenResolveAgainstTheirParentsRect) {
  Runtime rt({.screenWidth = 624, .screenHeight = 1344});
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  GameObject* panel = uitest::MakeRect(rt, canvas->transform(), "Panel", {200, 400, 800, 1000});
  GameObject* child = rt.scene().CreateGameObject("Child", &panel->transform());
  RectTransform* r = child->AddComponent<RectTransform>();
  r->anchorMin = {0.5f, 0};
  r->anchorMax = {1, 0.5f};
  r->sizeDelta = {-20, 0};
  // Anchors span (600..1000, 400..900) of the reference; 20 narrower, centred.
  ExpectRect(r->ScreenRect(), {305, 200, 190, 250});
  // A plain object without a RectTransform fills its parent.
  GameObject* plain = rt.scene().CreateGameObject("Plain", &panel->transform());
  // A plain object has no rect to ask, so its frame is resolved through the canvas. The assert
  // stops the test before an unfilled frame is read.
  UiFrame f;
  ASSERT_TRUE(Canvas::ResolveFrame(plain->transform(), f));
  ExpectRect(f.ScreenRect(), {100, 200, 400, 500});
}

// Scaling by a half about the pivot (300, 200) leaves a 200 × 100 rect centred there, and the
// local offset then lowers it by 30. The centre ends at (300, 170) and the corner at (200, 120).
TEST(LayoutTest, TransformOffsetsAndScalesAboutThePivotCarryToChildren) {
  Runtime rt;  // reference-sized screen
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  GameObject* panel = uitest::MakeRect(rt, canvas->transform(), "Panel", {100, 100, 400, 200});
  panel->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  // The anchored position places the pivot, so it has to change along with the pivot to keep the
  // rect at (100, 100, 400, 200).
  panel->GetComponent<RectTransform>()->anchoredPosition = {300, 200};  // pivot at (300, 200)
  GameObject* inner = uitest::MakeRect(rt, panel->transform(), "Inner", {0, 0, 100, 100});
  inner->GetComponent<RectTransform>()->anchorMin = {0, 0};

  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  panel->transform().SetLocalPosition({0, -30, 0});
  ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), {200, 120, 200, 100});
  // The inner rect sat at the panel's bottom-left corner; it shrinks with the panel.
  ExpectRect(inner->GetComponent<RectTransform>()->ScreenRect(), {200, 120, 50, 50});
}

// This screen has side bars, so the point must be taken back through both offset and scale: (500 -
// 94.286) × 7/5 = 568 and 700 × 7/5 = 980 in reference pixels. With the pivot in the middle, the
// rect's centre shows where the pivot went.
TEST(LayoutTest, SetScreenPositionPutsThePivotOnTheScreenPoint) {
  Runtime rt({.screenWidth = 1080, .screenHeight = 1920});
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  GameObject* knob = uitest::MakeRect(rt, canvas->transform(), "Knob", {0, 0, 100, 100});
  RectTransform* r = knob->GetComponent<RectTransform>();
  r->pivot = {0.5f, 0.5f};
  r->SetScreenPosition({500, 700});
  Vec2 c = r->ScreenCenter();
  EXPECT_NEAR(c.x, 500, 1e-3f);
  EXPECT_NEAR(c.y, 700, 1e-3f);
}

TEST(LayoutTest, WorldCanvasFacesTheScreenAtItsProjectedPointSizedByDepth) {
  Runtime rt;
  GameObject* camGo = rt.scene().CreateGameObject("Camera");
  camGo->AddComponent<Camera>();  // at the origin looking along +z, 60° vertical
  Canvas* canvas = MakeCanvas(rt, "WorldCanvas");
  canvas->renderMode = CanvasRenderMode::WorldSpace;
  canvas->transform().SetPosition({0, 0, 10});
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RectTransform* r = canvas->gameObject().AddComponent<RectTransform>();
  r->sizeDelta = {200, 100};

  GameObject* label = rt.scene().CreateGameObject("Label", &canvas->transform());
  label->AddComponent<RectTransform>()->Stretch();
  Rect s = label->GetComponent<RectTransform>()->ScreenRect();
  // At depth 10 a 60° view is 2 × 10 × tan 30° = 11.547 units high, and 2688 / 11.547 gives this
  // number. The canvas is 200 × 0.01 = 2 units by 1, hence the factors below.
  const float ppu = 232.7876f;  // pixels per world unit at depth 10
  EXPECT_NEAR(s.x + s.w / 2, 624, 0.01f);
  EXPECT_NEAR(s.y + s.h / 2, 1344, 0.01f);
  EXPECT_NEAR(s.w, 2 * ppu, 0.01f);
  EXPECT_NEAR(s.h, 1 * ppu, 0.01f);

  // A point behind the camera has no place on the screen, so the canvas reports that it has no
  // frame.
  canvas->transform().SetPosition({0, 0, -5});  // behind the camera
  UiFrame f;
  EXPECT_FALSE(canvas->RootFrame(f));
}

}  // namespace
