// One look at real pixels: canvases drawn by the headless renderer land where the layout says,
// the canvas higher in sorting order on top, and a label leaves ink inside its rect only.
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/render/Renderer.h"

namespace {

bool IsColour(Rgba8 p, uint8_t r, uint8_t g, uint8_t b) {
  auto near = [](int a, int want) { return std::abs(a - want) <= 2; };
  return near(p.r, r) && near(p.g, g) && near(p.b, b);
}

TEST(UiPixelTest, HeadlessFrameShowsCanvasesInOrderAtTheirRects) {
  Runtime rt;
  Renderer* renderer = Renderer::AddHeadless(rt, 624, 1344);  // half the reference
  ASSERT_NE(renderer, nullptr);
  Canvas* back = uitest::MakeCanvas(rt, "Back", 0);
  Canvas* front = uitest::MakeCanvas(rt, "Front", 2);
  // Reference rects; the surface has its origin top-left, at half scale.
  uitest::MakeImage(rt, back->transform(), "Red", {0, 0, 624, 1344}, {1, 0, 0, 1});
  uitest::MakeImage(rt, front->transform(), "Blue", {312, 672, 624, 1344}, {0, 0, 1, 1});
  GameObject* label = uitest::MakeRect(rt, front->transform(), "Label", {0, 2000, 1248, 400});
  Text* text = label->AddComponent<Text>();
  text->text = "<color=#00FF00>WWWW</color>";
  text->fontSize = 200;
  text->alignment = TextAlign::Center;
  text->verticalAlignment = TextVerticalAlign::Middle;
  rt.Tick(1.0 / 60);

  EXPECT_TRUE(IsColour(renderer->PixelAt(50, 1300), 255, 0, 0));    // red only
  EXPECT_TRUE(IsColour(renderer->PixelAt(250, 1000), 0, 0, 255));   // both: blue on top
  EXPECT_TRUE(IsColour(renderer->PixelAt(400, 400), 0, 0, 255));    // blue only
  EXPECT_FALSE(IsColour(renderer->PixelAt(500, 1300), 255, 0, 0));  // neither
  EXPECT_FALSE(IsColour(renderer->PixelAt(500, 1300), 0, 0, 255));

  // The label's rect is surface rows 144..344; green ink shows up there and nowhere above it.
  int inside = 0, outside = 0;
  for (int y = 0; y < 344; y += 2)
    for (int x = 0; x < 624; x += 2)
      if (renderer->PixelAt(x, y).g > 128) ++(y >= 144 ? inside : outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// A rounded, outlined image: the fill inside, the outline along every edge, and the corners left
// to what is beneath.
TEST(UiPixelTest, RoundedImageWithAnOutlineDrawsItsShape) {
  Runtime rt;
  Renderer* renderer = Renderer::AddHeadless(rt, 624, 1344);
  ASSERT_NE(renderer, nullptr);
  Canvas* canvas = uitest::MakeCanvas(rt, "Canvas", 0);
  // Reference rect x 200..1000, y 1000..1400 (from the bottom): surface x 100..500, y 644..844.
  Image* image =
      uitest::MakeImage(rt, canvas->transform(), "Button", {200, 1000, 800, 400}, {0, 0, 1, 1});
  image->cornerRadius = 100;
  image->outlineWidth = 20;
  image->outlineColor = {1, 1, 0, 1};
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(IsColour(renderer->PixelAt(300, 744), 0, 0, 255)) << "fill";
  for (auto [x, y] : {std::pair{300, 648}, {300, 840}, {104, 744}, {496, 744}})
    EXPECT_TRUE(IsColour(renderer->PixelAt(x, y), 255, 255, 0)) << "outline at " << x << "," << y;
  for (auto [x, y] : {std::pair{102, 646}, {498, 646}, {102, 842}, {498, 842}})
    EXPECT_TRUE(IsColour(renderer->PixelAt(x, y), 0, 0, 0)) << "round corner at " << x << "," << y;
  // Pressed or disabled tints reach the outline too.
  image->SetTint({0.5f, 0.5f, 0.5f, 1});
  renderer->DrawFrame();
  EXPECT_TRUE(IsColour(renderer->PixelAt(300, 648), 128, 128, 0));
}

}  // namespace
