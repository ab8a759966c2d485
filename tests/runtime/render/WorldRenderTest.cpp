// World renderers seen through the main camera: shapes and sprites land where the camera
// projects them, in their colours, glow when they emit, and draw in sorting order then far to
// near; template fields load them.
#include <nlohmann/json.hpp>

#include "RenderTestKit.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Template.h"
#include "runtime/render/ShapeRenderer.h"
#include "runtime/render/SpriteRenderer.h"

using namespace rendertest;

namespace {
const Color SKY{0.05f, 0.05f, 0.1f, 1};
// Rounds to (13, 13, 26), the value that empty pixels are compared with.
const Rgba8 SKY8 = ToRgba8(SKY);
}  // namespace

// Adds a camera to the small headless runtime. Tests name places in world coordinates, and PixelOf
// and AtWorld turn them into pixels through that same camera, so expectations follow when LookFrom
// moves it.
class WorldRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    // Must come first, since it creates the runtime whose scene the camera is added to.
    RenderTest::SetUp();
    camera = rt->scene().CreateGameObject("Camera")->AddComponent<Camera>();
    camera->backgroundColor = SKY;
    LookFrom({0, 20, 0});
  }
  // Puts the camera at `eye` looking at the origin (forward +z is up on screen when looking down).
  void LookFrom(Vec3 eye) {
    camera->transform().SetPosition(eye);
    // Straight above the origin the line of sight is parallel to the y axis, which then cannot
    // serve as up; z takes its place.
    Vec3 up = std::fabs(eye.x) < 1e-4f && std::fabs(eye.z) < 1e-4f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    camera->transform().LookAt({0, 0, 0}, up);
  }
  // The pixel (top-left origin) the camera puts a world point on.
  Vec2 PixelOf(Vec3 world) {
    Vec3 s = camera->WorldToScreenPoint(world);
    // Screen points count y from the bottom while PixelAt counts rows from the top, hence the
    // flip: a screen y of 390 is row 10.
    return {s.x, float(H) - s.y};
  }
  bool InView(Vec3 world) {
    // Looks at x and y but not at depth, so the point should lie in front of the camera.
    Vec2 p = PixelOf(world);
    return p.x >= 0 && p.y >= 0 && p.x < W && p.y < H;
  }
  Rgba8 AtWorld(Vec3 world) {
    Vec2 p = PixelOf(world);
    // The point must be in view, as no bounds are checked here.
    return At(int(p.x), int(p.y));
  }
  ShapeRenderer* Circle(Vec3 at, float radius, Color c, const char* name = "Circle") {
    GameObject* go = rt->scene().CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* s = go->AddComponent<ShapeRenderer>();
    s->kind = ShapeKind::Circle;
    s->radius = radius;
    s->color = c;
    return s;
  }
  // Pixels along the row through a world point that differ from the sky.
  int InkAcross(Vec3 world) {
    // Scans the full width of the row, so anything else drawn on that row is counted too.
    int y = int(PixelOf(world).y), n = 0;
    for (int x = 0; x < W; ++x) n += !Near(At(x, y), SKY8, 4);
    return n;
  }

  Camera* camera = nullptr;
};

TEST_F(WorldRenderTest, ACircleShowsItsColourAtItsProjectionAndTheBackgroundElsewhere) {
  const Color c{0.9f, 0.6f, 0.1f, 1};
  const Vec3 places[] = {{0, 0, 0}, {1, 0, 2}, {-1, 0, -3}};
  const Vec3 eyes[] = {{0, 20, 0}, {0, 15, -15}, {5, 12, -10}};
  for (Vec3 eye : eyes)
    for (Vec3 at : places) {
      SCOPED_TRACE(testing::Message() << "eye " << eye.x << "," << eye.y << "," << eye.z
                                      << " circle at " << at.x << "," << at.z);
      LookFrom(eye);
      ShapeRenderer* s = Circle(at, 1, c);
      Frame();
      EXPECT_TRUE(Near(AtWorld(at), ToRgba8(c))) << AtWorld(at);
      // Half a unit past the rim of a circle of radius 1.
      Vec3 outside = at + Vec3(0, 0, 1.5f);
      ASSERT_TRUE(InView(outside));
      EXPECT_TRUE(Near(AtWorld(outside), SKY8)) << AtWorld(outside);
      EXPECT_TRUE(Near(At(2, 2), SKY8));
      // Removed at once, so that no earlier circle is left in the next combination's frame.
      rt->scene().DestroyImmediate(&s->gameObject());
    }
}

TEST_F(WorldRenderTest, LookingDownWithForwardUpPutsRightOnTheRight) {
  Vec2 right = PixelOf({3, 0, 0}), ahead = PixelOf({0, 0, 3}), centre = PixelOf({0, 0, 0});
  EXPECT_GT(right.x, centre.x + 10);
  // Pixel rows grow downwards, so a point further ahead has a smaller y.
  EXPECT_LT(ahead.y, centre.y - 10);
  Circle({3, 0, 0}, 0.5f, Color::Red());
  Frame();
  EXPECT_TRUE(Near(At(int(right.x), int(right.y)), {255, 0, 0, 255}));
}

TEST_F(WorldRenderTest, FartherShapesLookSmaller) {
  LookFrom({0, 10, -10});
  Circle({0, 0, -3}, 1, Color::White(), "Near");
  Circle({0, 0, 8}, 1, Color::White(), "Far");
  Frame();
  // The circles lie on different rows, so each scan meets one of them.
  int nearWidth = InkAcross({0, 0, -3}), farWidth = InkAcross({0, 0, 8});
  EXPECT_GT(farWidth, 5);
  // Along the line of sight the circles are about 12.0 and 19.8 units away, so the near one should
  // look about 1.65 times as wide; the test asks for more than 1.5.
  EXPECT_GT(nearWidth, farWidth * 3 / 2);
}

TEST_F(WorldRenderTest, EmissionLightsTheShapeAndGlowsAroundIt) {
  ShapeRenderer* s = Circle({0, 0, 0}, 1, {0.3f, 0.1f, 0.1f, 1});
  Frame();
  // 1.3 is outside the radius of 1, so without emission this point shows bare sky. It is the
  // reference for the glow below.
  Rgba8 plainSurface = AtWorld({0, 0, 0}), plainNear = AtWorld({1.3f, 0, 0});
  EXPECT_TRUE(Near(plainNear, SKY8));
  s->emissionColor = {0.2f, 0.6f, 0.9f, 1};
  Frame();
  Rgba8 litSurface = AtWorld({0, 0, 0}), glowNear = AtWorld({1.3f, 0, 0}), far = AtWorld({5, 0, 5});
  EXPECT_GT(litSurface.b, plainSurface.b + 150) << litSurface;
  EXPECT_GT(glowNear.b, plainNear.b + 10) << glowNear;
  EXPECT_TRUE(Near(far, SKY8)) << "the glow fades out";
  s->emissionColor = Color::Black();
  Frame();
  // Compared exactly with the first frame: turning emission off must leave no trace of the glow.
  EXPECT_EQ(AtWorld({1.3f, 0, 0}), plainNear) << "black emission is none";
}

TEST_F(WorldRenderTest, AnAdditiveShapeThatEmitsAddsBothLightsAndItsGlow) {
  // Small, so it is drawn as a dot; at its centre the glow adds the emission once more.
  const Color c{0.2f, 0.1f, 0.6f, 1}, e{0.1f, 0.2f, 0.3f, 1};
  for (float radius : {0.2f, 1.5f}) {
    SCOPED_TRACE(radius);
    ShapeRenderer* s = Circle({0, 0, 0}, radius, c);
    s->additive = true;
    s->emissionColor = e;
    Frame();
    // Sky, colour and twice the emission, once from the surface and once from the glow: red is
    // 0.05 + 0.2 + 0.2 = 0.45 and green 0.05 + 0.1 + 0.4 = 0.55. Blue would reach 1.3, so it is
    // written as 1.
    const Color want{SKY.r + c.r + 2 * e.r, SKY.g + c.g + 2 * e.g, 1, 1};  // blue saturates
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), ToRgba8(want), 6)) << AtWorld({0, 0, 0});
    Destroy(&s->gameObject());
  }
}

TEST_F(WorldRenderTest, HigherSortingOrderDrawsOnTopThenNearerOnTop) {
  LookFrom({0, 10, -10});
  // Same place in the view, different depths: on the line from the camera to the origin.
  Vec3 eye{0, 10, -10};
  // Halfway to the origin, at (0, 5, -5). Half the radius at half the distance looks the same
  // size, so either circle can hide the other.
  Vec3 nearPoint = eye + (Vec3(0, 0, 0) - eye) * 0.5f;
  ShapeRenderer* far = Circle({0, 0, 0}, 1, Color::Red(), "Far");
  ShapeRenderer* near = Circle(nearPoint, 0.5f, Color::Green(), "Near");
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), {0, 255, 0, 255})) << "same order: nearer on top";
  far->sortingOrder = 1;
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), {255, 0, 0, 255})) << "higher order on top";
  far->sortingOrder = 0;
  // Orders below zero count as well: at -1 the nearer circle goes beneath the one at 0.
  near->sortingOrder = -1;
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), {255, 0, 0, 255}));
}

TEST_F(WorldRenderTest, OnlyEnabledRenderersOnActiveObjectsDraw) {
  ShapeRenderer* s = Circle({0, 0, 0}, 1, Color::Red());
  Frame();
  EXPECT_EQ(renderer->worldRenderersDrawn(), 1);
  s->SetEnabled(false);
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), SKY8));
  // Each way of hiding is undone before the next is tried, so every check has a single cause:
  // disabled, then inactive, then destroyed.
  s->SetEnabled(true);
  s->gameObject().SetActive(false);
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), SKY8));
  s->gameObject().SetActive(true);
  Destroy(&s->gameObject());
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), SKY8));
  EXPECT_EQ(renderer->worldRenderersDrawn(), 0);
}

TEST_F(WorldRenderTest, RenderersWhollyOffTheViewAreLeftOutWhileAGlowReachingInStillDraws) {
  float edge = 0;  // the first x past the view's right edge
  while (InView({edge, 0, 0}) && edge < 1000) edge += 0.25f;
  // Ten units past the edge, with a radius of 0.5 and no emission, nothing of it can reach the
  // view.
  ShapeRenderer* s = Circle({edge + 10, 0, 0}, 0.5f, Color::Red());
  Frame();
  EXPECT_EQ(renderer->worldRenderersDrawn(), 0);
  // Just past the edge, its glow reaches into the view.
  s->transform().SetPosition({edge + 0.5f, 0, 0});
  s->emissionColor = Color::Red();
  s->glowRadius = 3;
  Frame();
  EXPECT_EQ(renderer->worldRenderersDrawn(), 1);
  // One unit from the circle's centre, so half a unit beyond its rim: what shows here is glow and
  // not the disc.
  const Vec3 inside{edge - 0.5f, 0, 0};
  ASSERT_TRUE(InView(inside));
  EXPECT_FALSE(Near(AtWorld(inside), SKY8, 4)) << AtWorld(inside);
}

TEST_F(WorldRenderTest, PolygonsRingsAndLinesCoverWhatTheyOutline) {
  const Color c{0.2f, 0.9f, 0.5f, 1};
  struct Case {
    const char* name;
    std::function<void(ShapeRenderer&)> setup;
    Vec3 inside, outside;
  };
  const Case cases[] = {
      {"arrow polygon (concave)",
       [](ShapeRenderer& s) {
         s.kind = ShapeKind::Polygon;
         // The second number of a point runs along world z. The outside probe at z = -1.2 sits in
         // the notch below (0, -0.5), which a fill that ignored the concave corner would cover.
         s.points = {{0, 2}, {1.5f, -1.5f}, {0, -0.5f}, {-1.5f, -1.5f}};
       },
       {0.8f, 0, -0.8f},
       {0, 0, -1.2f}},
      {"clockwise square",
       [](ShapeRenderer& s) {
         s.kind = ShapeKind::Polygon;
         // Listed clockwise, since the winding must not decide whether a polygon shows.
         s.points = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
       },
       {0.8f, 0, 0.8f},
       {1.3f, 0, 0}},
      {"ring",
       [](ShapeRenderer& s) {
         s.kind = ShapeKind::Ring;
         s.radius = 2;
         // The inside probe lies on the ring's radius, and the outside one at the centre, which
         // must stay open.
         s.thickness = 0.5f;
       },
       {0, 0, 2},
       {0, 0, 0}},
      {"line",
       [](ShapeRenderer& s) {
         s.kind = ShapeKind::Line;
         s.points = {{-3, 0}, {3, 0}};
         // The outside probe is 0.6 from the line's axis, more than the whole thickness.
         s.thickness = 0.4f;
       },
       {2, 0, 0},
       {2, 0, 0.6f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShapeRenderer* s = Circle({0, 0, 0}, 1, c);
    // Circle supplies the place and the colour, then setup replaces the kind and the measurements.
    k.setup(*s);
    Frame();
    EXPECT_TRUE(Near(AtWorld(k.inside), ToRgba8(c))) << AtWorld(k.inside);
    EXPECT_TRUE(Near(AtWorld(k.outside), SKY8)) << AtWorld(k.outside);
    rt->scene().DestroyImmediate(&s->gameObject());
  }
}

TEST_F(WorldRenderTest, ShapesFollowTheirObjectsPoseAndScale) {
  ShapeRenderer* s = Circle({0, 0, 0}, 1, Color::White());
  s->kind = ShapeKind::Polygon;
  s->points = {{-0.2f, 2}, {0.2f, 2}, {0.2f, -2}, {-0.2f, -2}};  // a bar along z
  s->transform().SetPosition({2, 0, 0});
  s->transform().SetRotation(mathf::Euler(0, 90, 0));  // now along x
  // Scale applies along the shape's own z before the turn: the half length of 2 becomes 3, so the
  // bar spans x from -1 to 5. The probe at 4.7 would miss an unscaled bar ending at 4, and the one
  // at z = 1.5 would hit an unturned one.
  s->transform().SetLocalScale({1, 1, 1.5f});
  Frame();
  EXPECT_TRUE(Near(AtWorld({4.7f, 0, 0}), {255, 255, 255, 255})) << AtWorld({4.7f, 0, 0});
  EXPECT_TRUE(Near(AtWorld({2, 0, 1.5f}), SKY8)) << AtWorld({2, 0, 1.5f});
}

TEST_F(WorldRenderTest, SpritesDrawTintedFlatOrFacingTheCamera) {
  LookFrom({0, 10, -10});
  const Color tint{0.9f, 0.2f, 0.6f, 1};
  for (SpriteFacing facing : {SpriteFacing::Flat, SpriteFacing::Camera}) {
    SCOPED_TRACE(facing == SpriteFacing::Flat ? "flat" : "facing");
    GameObject* go = rt->scene().CreateGameObject("Sprite");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::Load("Sprites/Disc");
    ASSERT_NE(sr->sprite, nullptr);
    sr->color = tint;
    sr->size = {2, 0};
    sr->facing = facing;
    Frame();
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), ToRgba8(tint), 6)) << AtWorld({0, 0, 0});
    EXPECT_TRUE(Near(AtWorld({1.6f, 0, 0}), SKY8)) << "a disc leaves its corners clear";
    EXPECT_TRUE(Near(AtWorld({3, 0, 0}), SKY8));
    rt->scene().DestroyImmediate(go);
  }
}

TEST_F(WorldRenderTest, AFlatSpriteLiesOnThePlaneAndAFacingOneStandsUp) {
  // Seen from low down, a flat 2 × 2 square is squashed; an upright one keeps its height.
  LookFrom({0, 3, -20});
  int heights[2];
  for (int k = 0; k < 2; ++k) {
    GameObject* go = rt->scene().CreateGameObject("Sprite");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::Load("Sprites/White");
    sr->size = {2, 2};
    sr->facing = k == 0 ? SpriteFacing::Flat : SpriteFacing::Camera;
    Frame();
    // Counts white pixels in the column through the sprite's middle, which gives its height on
    // screen.
    int x = int(PixelOf({0, 0, 0}).x), n = 0;
    for (int y = 0; y < H; ++y) n += Near(At(x, y), {255, 255, 255, 255});
    heights[k] = n;
    rt->scene().DestroyImmediate(go);
  }
  EXPECT_GT(heights[0], 0);
  // From 3 up and 20 back, the flat square's 2 units of depth appear about 0.3 tall, against
  // nearly 2 for the upright one. A factor of 3 leaves ample room.
  EXPECT_GT(heights[1], heights[0] * 3);
}

TEST_F(WorldRenderTest, AFlatSpriteSeenFromStraightAboveHasNoSeams) {
  GameObject* go = rt->scene().CreateGameObject("Sprite");
  go->transform().SetPosition({0.13f, 0, -0.07f});
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprites::Load("Sprites/White");
  sr->size = {4.3f, 6.1f};
  Frame();
  // Top-left and bottom-right corners of the checked area. The half sizes are 2.15 and 3.05, so
  // 1.9 and 2.8 stay 0.25 inside the border and its edge pixels are not mistaken for gaps.
  Vec2 a = PixelOf({0.13f - 1.9f, 0, -0.07f + 2.8f}), b = PixelOf({0.13f + 1.9f, 0, -0.07f - 2.8f});
  int gaps = 0;
  for (int y = int(a.y); y <= int(b.y); ++y)
    for (int x = int(a.x); x <= int(b.x); ++x) gaps += !Near(At(x, y), {255, 255, 255, 255});
  EXPECT_EQ(gaps, 0);
}

TEST_F(WorldRenderTest, TemplatesCarryRendererFields) {
  // Both renderers sit on one object at the origin, so they overlap and their sorting orders
  // decide which shows.
  Json j = Json::parse(R"({
    "name": "Scout",
    "components": [
      { "type": "ShapeRenderer", "kind": "Polygon", "points": [[0, 1], [1, -1], [-1, -1]],
        "color": [0.1, 0.8, 0.3, 1], "emissionColor": [0, 0, 0, 1], "sortingOrder": 2 },
      { "type": "SpriteRenderer", "sprite": "@Sprites/Disc", "facing": "Camera",
        "size": [0.5, 0], "color": [1, 1, 0, 1], "sortingOrder": 3 }
    ]})");
  auto t = Template::FromJson(j, "Ships/Scout.json");
  GameObject* go = Instantiate(*t);
  auto* shape = go->GetComponent<ShapeRenderer>();
  auto* sprite = go->GetComponent<SpriteRenderer>();
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(shape->kind, ShapeKind::Polygon);
  EXPECT_EQ(shape->points.size(), 3u);
  EXPECT_EQ(shape->sortingOrder, 2);
  // Same pointer as a direct load, so the field holds the shared sprite and the leading @ made no
  // difference.
  EXPECT_EQ(sprite->sprite, Sprites::Load("Sprites/Disc"));
  EXPECT_EQ(sprite->facing, SpriteFacing::Camera);
  Frame();
  EXPECT_TRUE(Near(AtWorld({0, 0, 0}), {255, 255, 0, 255})) << "the sprite's order is higher";
  // Just below the triangle's tip at z = 1 and beyond the sprite, whose half width is 0.25, so the
  // shape beneath shows here.
  EXPECT_TRUE(Near(AtWorld({0, 0, 0.8f}), ToRgba8({0.1f, 0.8f, 0.3f})));
  EXPECT_EQ(renderer->worldRenderersDrawn(), 2);
}
