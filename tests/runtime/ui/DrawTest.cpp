// What canvases draw through the Painter: order between canvases and inside one, the flip to
// surface pixels, image fills, texts and their colour runs, button tints.
#include <gtest/gtest.h>

#include <set>

#include "RecordingPainter.h"
#include "UiTestKit.h"
#include "runtime/camera/Camera.h"

namespace {

using uitest::MakeButton;
using uitest::MakeCanvas;
using uitest::MakeImage;

// Compares the four components one by one, so a failure names the side that is off; 0.01 of a
// pixel absorbs float rounding.
void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
  EXPECT_NEAR(got.w, want.w, 0.01f);
  EXPECT_NEAR(got.h, want.h, 0.01f);
}

// Colours tell the drawn rects apart.
constexpr Color RED{1, 0, 0, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};

// Turns the recorded rect calls, in the order they were drawn, into names, so one comparison
// checks both order and count. The match is exact: a rect with another colour or alpha comes out
// as "?".
std::vector<std::string> DrawnColours(const RecordingPainter& p) {
  std::vector<std::string> out;
  for (const PaintCall& c : p.Only("rect"))
    out.push_back(c.color == RED     ? "red"
                  : c.color == GREEN ? "green"
                  : c.color == BLUE  ? "blue"
                                     : "?");
  return out;
}

// The canvas made first has the higher sorting order, so drawing in creation order would fail.
// Order 1 goes first: B1 red, its child green before the sibling B2 blue, then the blue image of
// the canvas with order 5.
TEST(CanvasDrawTest, CanvasesDrawBySortingOrderAndChildrenInHierarchyOrder) {
  Runtime rt;
  Canvas* top = MakeCanvas(rt, "Top", 5);
  Canvas* bottom = MakeCanvas(rt, "Bottom", 1);
  MakeImage(rt, top->transform(), "T", {0, 0, 10, 10}, BLUE);
  Image* first = MakeImage(rt, bottom->transform(), "B1", {0, 0, 10, 10}, RED);
  MakeImage(rt, first->transform(), "B1child", {0, 0, 5, 5}, GREEN);
  MakeImage(rt, bottom->transform(), "B2", {0, 0, 10, 10}, BLUE);

  RecordingPainter p(1248, 2688);
  p.DrawLayers();
  EXPECT_EQ(DrawnColours(p), (std::vector<std::string>{"red", "green", "blue", "blue"}));

  // Raising the bottom canvas after it was enabled re-sorts it; hidden things are not drawn.
  bottom->SetSortingOrder(9);
  // Deactivating B1 takes its green child with it, while T's object stays active and only its
  // Image is switched off. B2 is the one rect left.
  first->gameObject().SetActive(false);
  top->gameObject().GetComponentInChildren<Image>()->SetEnabled(false);
  // The painter keeps appending to its calls, so the first pass must be dropped before the second
  // is checked.
  p.calls.clear();
  p.DrawLayers();
  EXPECT_EQ(DrawnColours(p), (std::vector<std::string>{"blue"}));
}

// What counts is the reach of the bar, not its centre. At x = 3.2 the centre is outside the half
// width of 2.7, but the bar spans 2.2 to 4.2 and still draws; at x = 12 it starts at 11 and is
// skipped.
TEST(CanvasDrawTest, AWorldCanvasOffTheScreenDrawsNothingAndOneAtItsEdgeDraws) {
  Runtime rt({.screenWidth = 624, .screenHeight = 1344});
  rt.scene().CreateGameObject("Camera")->AddComponent<Camera>();  // looking along +z
  Canvas* canvas = MakeCanvas(rt, "Bar");
  canvas->renderMode = CanvasRenderMode::WorldSpace;
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  // Size times scale gives the world size: 200 × 0.01 = 2 units wide and 20 × 0.01 = 0.2 high.
  canvas->gameObject().AddComponent<RectTransform>()->sizeDelta = {200, 20};
  MakeImage(rt, canvas->transform(), "Fill", {0, 0, 200, 20}, RED);
  RecordingPainter p(624, 1344);
  struct Case {
    float x;
    size_t drawn;
  };
  // At depth 10 the view is about 5.4 units wide (half 2.7); the bar is 2 units wide.
  for (Case c : {Case{0, 1}, Case{3.2f, 1}, Case{-3.2f, 1}, Case{12, 0}, Case{-40, 0}}) {
    SCOPED_TRACE(c.x);
    canvas->transform().SetPosition({c.x, 0, 10});
    p.calls.clear();
    p.DrawLayers();
    EXPECT_EQ(p.Only("rect").size(), c.drawn);
  }
}

// The screen is half the reference, so the image becomes 100 × 50. Layout measures y up from the
// bottom and the surface measures it down from the top, which puts the top edge at 1344 - 50 =
// 1294.
TEST(CanvasDrawTest, ScreenPixelsFlipToTheSurfacesTopLeftOrigin) {
  Runtime rt({.screenWidth = 624, .screenHeight = 1344});
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  // 200 × 100 reference pixels at the reference's bottom-left corner.
  MakeImage(rt, canvas->transform(), "Corner", {0, 0, 200, 100}, RED);
  RecordingPainter p(624, 1344);
  p.DrawLayers();
  ASSERT_EQ(p.Only("rect").size(), 1u);
  ExpectRect(p.Only("rect")[0].rect, {0, 1294, 100, 50});
}

TEST(CanvasDrawTest, ImageFillCutsFromTheLeftFromTheBottomOrRadially) {
  Runtime rt;
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  Image* img = MakeImage(rt, canvas->transform(), "Bar", {100, 100, 400, 200}, RED);
  RecordingPainter p(1248, 2688);
  // Surface rect of the whole image: (100, 2388, 400, 200).
  struct Case {
    FillMethod method;
    float fill;
    Rect want;
  };
  // The vertical fill keeps the bottom edge: a quarter of 200 is 50 high, so its top moves down by
  // 150, from 2388 to 2538. An amount above 1 draws the same as a full image.
  for (const Case& c : {Case{FillMethod::Horizontal, 0.25f, {100, 2388, 100, 200}},
                        Case{FillMethod::Vertical, 0.25f, {100, 2538, 400, 50}},
                        Case{FillMethod::Horizontal, 1.5f, {100, 2388, 400, 200}}}) {
    img->fillMethod = c.method;
    img->fillAmount = c.fill;
    p.calls.clear();
    p.DrawLayers();
    ASSERT_EQ(p.Only("rect").size(), 1u);
    ExpectRect(p.Only("rect")[0].rect, c.want);
  }
  // An empty fill records no call of any kind, not even a rect of zero width.
  img->fillAmount = 0;
  p.calls.clear();
  p.DrawLayers();
  EXPECT_TRUE(p.calls.empty());

  // A quarter radial fill: a fan from the centre, from 12 o'clock to 3 o'clock.
  img->fillMethod = FillMethod::Radial360;
  img->fillAmount = 0.25f;
  p.calls.clear();
  p.DrawLayers();
  auto polygons = p.Only("polygon");
  ASSERT_EQ(polygons.size(), 1u);
  // The points are surface pixels, so the centre is (100 + 200, 2388 + 100). Only the first two
  // points and the last are pinned; points between them, such as the corner, are left free.
  const std::vector<Vec2>& pts = polygons[0].points;
  ASSERT_GE(pts.size(), 3u);
  EXPECT_NEAR(pts.front().x, 300, 0.01f);  // centre
  EXPECT_NEAR(pts.front().y, 2488, 0.01f);
  EXPECT_NEAR(pts[1].x, 300, 0.01f);  // top edge, above the centre
  EXPECT_NEAR(pts[1].y, 2388, 0.01f);
  EXPECT_NEAR(pts.back().x, 500, 0.01f);  // right edge, level with the centre
  EXPECT_NEAR(pts.back().y, 2488, 0.01f);
}

// Each character measures half the font size here, 10 pixels. The first line therefore starts at
// 400 - 40 = 360, "cd" follows at 380, and "xyz" starts at 400 - 30 = 370. A colour change splits
// a line into runs, which makes three runs from two lines.
TEST(CanvasDrawTest, TextRunsAlignAndTakeTheirTagColours) {
  Runtime rt({.screenWidth = 624, .screenHeight = 1344});
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  GameObject* go = uitest::MakeRect(rt, canvas->transform(), "Label", {0, 0, 800, 400});
  Text* t = go->AddComponent<Text>();
  t->text = "ab<color=#00FF00>cd</color>\nxyz";
  t->fontSize = 40;  // 20 surface pixels on this half-size screen
  t->color = {1, 1, 1, 0.5f};
  t->alignment = TextAlign::Right;
  t->verticalAlignment = TextVerticalAlign::Bottom;

  RecordingPainter p(624, 1344);
  p.DrawLayers();
  auto runs = p.Only("text");
  ASSERT_EQ(runs.size(), 3u);
  // Box on the surface: x 0..400, y 1144..1344; two lines of 20 sit on the bottom.
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_FLOAT_EQ(runs[0].size, 20);
  EXPECT_NEAR(runs[0].rect.x, 360, 0.01f);  // "abcd" is 40 wide, right-aligned
  EXPECT_NEAR(runs[0].rect.y, 1304, 0.01f);
  EXPECT_EQ(runs[0].color, (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(runs[1].text, "cd");
  EXPECT_NEAR(runs[1].rect.x, 380, 0.01f);
  EXPECT_EQ(runs[1].color, (Color{0, 1, 0, 0.5f}));  // the tag's hue, the text's alpha
  EXPECT_EQ(runs[2].text, "xyz");
  EXPECT_NEAR(runs[2].rect.x, 370, 0.01f);
  EXPECT_NEAR(runs[2].rect.y, 1324, 0.01f);
}

// While the font size changes on each draw, the text may be made at a somewhat larger size and
// scaled down, so that neighbouring sizes share one made size. Once the size holds still it must
// be made exactly.
TEST(CanvasDrawTest, TextOfAMovingSizeIsMadeAtFewSizesUntilItSettles) {
  Runtime rt({.screenWidth = 624, .screenHeight = 1344});
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  GameObject* go = uitest::MakeRect(rt, canvas->transform(), "Label", {0, 0, 800, 400});
  Text* t = go->AddComponent<Text>();
  t->text = "hit";
  auto draw = [&](float fontSize) {
    t->fontSize = fontSize;
    // Each draw gets its own painter, so the run returned belongs to this draw, and what the text
    // remembers between draws cannot live in the painter.
    RecordingPainter p(624, 1344);
    p.DrawLayers();
    return p.Only("text").at(0);
  };
  EXPECT_EQ(draw(40).scale, 1.0f) << "a first draw is made at its own size";
  std::set<float> made;
  for (float fontSize = 41; fontSize <= 80; ++fontSize) {
    PaintCall run = draw(fontSize);
    EXPECT_NEAR(run.size * run.scale, fontSize / 2, 0.001f);
    EXPECT_GE(run.size, fontSize / 2) << "stretched down, never up";
    // At font size 41 the wanted size is 20.5 pixels, so the made size may be at most 20.5 × 1.1 +
    // 2 = 24.55.
    EXPECT_LE(run.size, fontSize / 2 * 1.1f + 2);
    made.insert(run.size);
  }
  EXPECT_LE(made.size(), 10u) << "20 pixel sizes from a few made ones";
  // Repeats the last size for as many draws as the text waits before it counts as settled; the
  // draw after them is the one checked.
  for (int i = 0; i < Text::STEADY_DRAWS; ++i) draw(80);
  PaintCall settled = draw(80);
  EXPECT_EQ(settled.size, 40);
  EXPECT_EQ(settled.scale, 1.0f);
}

// The press and the disabling show in the very next draw, with no frame ticked in between. The
// graphic is white, so the expected colours are the plain tints.
TEST(CanvasDrawTest, ButtonTintsItsGraphicPressedAndDisabled) {
  Runtime rt;
  Canvas* canvas = MakeCanvas(rt, "Canvas");
  Button* b = MakeButton(rt, canvas->transform(), "Play", {0, 0, 200, 100});
  b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  b->disabledColor = {1, 1, 1, 0.25f};
  auto drawn = [&]() {
    RecordingPainter p(1248, 2688);
    p.DrawLayers();
    return p.Only("rect").at(0).color;
  };
  EXPECT_EQ(drawn(), Color::White());
  EventSystem* es = EventSystem::current();
  es->PointerDown(0, {50, 50});
  EXPECT_EQ(drawn(), (Color{0.5f, 0.5f, 0.5f, 1}));
  es->PointerUp(0, {50, 50});
  EXPECT_EQ(drawn(), Color::White());
  b->SetInteractable(false);
  EXPECT_EQ(drawn(), (Color{1, 1, 1, 0.25f}));
}

}  // namespace
