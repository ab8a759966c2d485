// UI shapes on real pixels: a filled outline (not convex), a disc, an open ring's arc and the
// turn of a rotated shape, all placed from the centre of their rect in reference units.
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/UIShape.h"

namespace {

class UIShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = Renderer::AddHeadless(rt, 624, 1344);  // half the reference
    canvas = uitest::MakeCanvas(rt, "Canvas");
  }
  // A shape in a 400 x 400 rect centred on reference point `centre`.
  UIShape* Make(Vec2 centre) {
    GameObject* go = uitest::MakeRect(rt, canvas->transform(), "Shape",
                                      {centre.x - 200, centre.y - 200, 400, 400});
    UIShape* s = go->AddComponent<UIShape>();
    s->color = {1, 0, 0, 1};
    return s;
  }
  bool Red(int x, int y) {
    Rgba8 p = renderer->PixelAt(x, y);
    return p.r > 200 && p.g < 60 && p.b < 60;
  }
  Runtime rt;
  Renderer* renderer = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(UIShapeTest, AConcaveOutlineFillsItsBodyButNotItsNotch) {
  UIShape* s = Make({624, 1344});
  s->kind = ShapeKind::Polygon;
  // A "V" pointing up: its notch between the arms is outside the shape.
  s->points = {{0, 160}, {160, -160}, {0, -20}, {-160, -160}};
  rt.Tick(1.0 / 60);
  // Reference (624, 1344) is surface (312, 672); one reference unit is half a pixel.
  EXPECT_TRUE(Red(312, 672 - 40)) << "the body above the notch";
  EXPECT_TRUE(Red(312 + 55, 672 + 55)) << "the right arm";
  EXPECT_FALSE(Red(312, 672 + 60)) << "the notch";
  EXPECT_FALSE(Red(312 + 120, 672 - 60)) << "outside";
}

TEST_F(UIShapeTest, ARotatedShapeTurnsClockwiseOnScreen) {
  UIShape* s = Make({624, 1344});
  s->kind = ShapeKind::Polygon;
  s->points = {{-20, 0}, {20, 0}, {20, 180}, {-20, 180}};  // a bar pointing up
  s->rotation = 90;
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(Red(312 + 60, 672)) << "now pointing right";
  EXPECT_FALSE(Red(312, 672 - 60));
}

TEST_F(UIShapeTest, DiscsAndOpenArcsDrawWhereTheySay) {
  UIShape* disc = Make({300, 2300});
  disc->kind = ShapeKind::Circle;
  disc->radius = 100;
  UIShape* arc = Make({900, 600});
  arc->kind = ShapeKind::Ring;
  arc->radius = 120;
  arc->thickness = 20;
  arc->arc = 0.25f;  // the top-right quarter, clockwise from the top
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(Red(150, 1344 - 1150));
  EXPECT_TRUE(Red(150 + 45, 1344 - 1150)) << "inside the radius";
  EXPECT_FALSE(Red(150 + 60, 1344 - 1150)) << "past it";
  int cx = 450, cy = 1344 - 300, r = 60;
  EXPECT_TRUE(Red(cx, cy - r)) << "top";
  EXPECT_TRUE(Red(cx + 42, cy - 42)) << "top right";
  EXPECT_FALSE(Red(cx, cy + r)) << "bottom: not in the quarter";
  EXPECT_FALSE(Red(cx - 42, cy - 42)) << "top left: not in the quarter";
}

}  // namespace
