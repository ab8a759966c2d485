// The painter over a headless software surface: shapes land where asked in the asked colour,
// blending and clipping behave, sprites tint and fill, text draws in both fonts.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderTestKit.h"
#include "runtime/render/SdlPainter.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/TextCache.h"

using namespace rendertest;

namespace {

const Color BG{0.2f, 0.2f, 0.2f, 1};
const Rgba8 BG8 = ToRgba8(BG);

// A white sprite of w × h pixels, or a two-colour one (left half red, right half blue).
std::unique_ptr<Sprite> MakeSprite(int w, int h, bool twoTone = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  if (twoTone) {
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  }
  return Sprite::FromSurface("Test/Sprite", s);
}

struct ShapeCase {
  const char* name;
  std::function<void(Painter&)> draw;
  Vec2 inside;   // pixel expected in the shape's colour
  Vec2 outside;  // pixel expected to stay background
};

}  // namespace

class PainterTest : public RenderTest {
 protected:
  // Draws `fn` on the background in one frame.
  void DrawOnce(std::function<void(Painter&)> fn) {
    FnLayer layer([&](Painter& p) {
      p.FillRect({0, 0, float(W), float(H)}, BG);
      fn(p);
    });
    Frame();
  }
};

TEST_F(PainterTest, ShapesCoverTheirAreaInTheirColour) {
  const Color c{0.9f, 0.3f, 0.1f, 1};
  const ShapeCase cases[] = {
      {"rect",
       [&](Painter& p) {
         p.FillRect({20, 30, 40, 20}, c);
       },
       {40, 40},
       {70, 40}},
      {"circle",
       [&](Painter& p) {
         p.FillCircle({100, 100}, 30, c);
       },
       {100, 100},
       {100, 135}},
      {"circle edge",
       [&](Painter& p) {
         p.FillCircle({100, 100}, 30, c);
       },
       {100, 73},
       {125, 125}},
      {"ring band",
       [&](Painter& p) {
         p.DrawRing({100, 100}, 40, 10, c);
       },
       {140, 100},
       {100, 100}},
      {"ring outside",
       [&](Painter& p) {
         p.DrawRing({100, 100}, 40, 10, c);
       },
       {60, 100},
       {152, 100}},
      {"line",
       [&](Painter& p) {
         p.DrawLine({20, 200}, {180, 200}, 8, c);
       },
       {100, 200},
       {100, 210}},
      {"diagonal line",
       [&](Painter& p) {
         p.DrawLine({20, 20}, {180, 180}, 6, c);
       },
       {100, 100},
       {100, 120}},
      {"triangle",
       [&](Painter& p) {
         const Vec2 tri[] = {{100, 250}, {150, 350}, {50, 350}};
         p.FillPolygon(tri, c);
       },
       {100, 320},
       {60, 260}},
  };
  for (const ShapeCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    DrawOnce(sc.draw);
    EXPECT_TRUE(Near(At(int(sc.inside.x), int(sc.inside.y)), ToRgba8(c)))
        << At(int(sc.inside.x), int(sc.inside.y));
    EXPECT_TRUE(Near(At(int(sc.outside.x), int(sc.outside.y)), BG8))
        << At(int(sc.outside.x), int(sc.outside.y));
  }
}

TEST_F(PainterTest, AlphaBlendsAndAdditiveAdds) {
  DrawOnce([](Painter& p) {
    p.FillRect({0, 0, 100, 100}, {1, 0, 0, 0.5f});
    p.FillRect({100, 0, 100, 100}, {0.4f, 0.1f, 0, 1}, BlendMode::Additive);
    p.FillCircle({100, 300}, 40, {0, 0.5f, 0, 1}, BlendMode::Additive);
  });
  EXPECT_TRUE(Near(At(50, 50), ToRgba8({0.6f, 0.1f, 0.1f}))) << At(50, 50);
  EXPECT_TRUE(Near(At(150, 50), ToRgba8({0.6f, 0.3f, 0.2f}))) << At(150, 50);
  EXPECT_TRUE(Near(At(100, 300), ToRgba8({0.2f, 0.7f, 0.2f}))) << At(100, 300);
}

TEST_F(PainterTest, GlowBrightensTheCentreAndFadesToNothing) {
  DrawOnce([](Painter& p) { p.DrawGlow({100, 200}, 50, {1, 0.5f, 0, 1}); });
  Rgba8 centre = At(100, 200), mid = At(125, 200), beyond = At(155, 200);
  EXPECT_GT(centre.r, BG8.r + 150) << centre;
  EXPECT_GT(Brightness(centre), Brightness(mid));
  EXPECT_GT(Brightness(mid), Brightness(BG8));
  EXPECT_TRUE(Near(beyond, BG8, 1)) << beyond;
  // Additive: the blue channel, absent from the glow, is untouched.
  EXPECT_NEAR(centre.b, BG8.b, 2);
}

TEST_F(PainterTest, SpritesAreTintedRotatedAndFilled) {
  auto white = MakeSprite(8, 8);
  auto twoTone = MakeSprite(8, 8, true);
  const Color tint{0.2f, 0.8f, 0.4f, 1};
  DrawOnce([&](Painter& p) {
    p.DrawSprite(*white, {0, 0, 100, 100}, tint);
    // Horizontal half fill: only the left half.
    p.DrawSprite(*white, {100, 0, 100, 100}, Color::White(), 0, BlendMode::Alpha, 0.5f,
                 FillMethod::Horizontal);
    // Vertical quarter fill: only the bottom quarter.
    p.DrawSprite(*white, {0, 100, 100, 100}, Color::White(), 0, BlendMode::Alpha, 0.25f,
                 FillMethod::Vertical);
    // Radial quarter: clockwise from the top, so the top-right quadrant only.
    p.DrawSprite(*white, {100, 100, 100, 100}, Color::White(), 0, BlendMode::Alpha, 0.25f,
                 FillMethod::Radial360);
    // Half red, half blue, turned 180°: blue ends up on the left.
    p.DrawSprite(*twoTone, {0, 200, 100, 100}, Color::White(), 180);
    // Turned 90° clockwise: the left (red) half goes to the top.
    p.DrawSprite(*twoTone, {100, 200, 100, 100}, Color::White(), 90);
  });
  const Rgba8 white8{255, 255, 255, 255};
  EXPECT_TRUE(Near(At(50, 50), ToRgba8(tint))) << At(50, 50);
  EXPECT_TRUE(Near(At(125, 50), white8)) << At(125, 50);
  EXPECT_TRUE(Near(At(175, 50), BG8)) << At(175, 50);
  EXPECT_TRUE(Near(At(50, 190), white8)) << At(50, 190);
  EXPECT_TRUE(Near(At(50, 150), BG8)) << At(50, 150);
  EXPECT_TRUE(Near(At(170, 120), white8)) << At(170, 120);
  EXPECT_TRUE(Near(At(130, 120), BG8)) << At(130, 120);
  EXPECT_TRUE(Near(At(170, 180), BG8)) << At(170, 180);
  EXPECT_TRUE(Near(At(20, 250), {0, 0, 255, 255})) << At(20, 250);
  EXPECT_TRUE(Near(At(80, 250), {255, 0, 0, 255})) << At(80, 250);
  EXPECT_TRUE(Near(At(150, 220), {255, 0, 0, 255})) << At(150, 220);
  EXPECT_TRUE(Near(At(150, 280), {0, 0, 255, 255})) << At(150, 280);
}

TEST_F(PainterTest, ClipLimitsDrawingAndAnEmptyClipDrawsNothing) {
  DrawOnce([](Painter& p) {
    p.SetClip({50, 50, 50, 50});
    p.FillRect({0, 0, float(W), 200}, Color::Red());
    p.SetClip({150, 150, 0, 10});
    p.FillRect({0, 0, float(W), 200}, Color::Green());
    p.FillCircle({150, 150}, 20, Color::Green());
    p.ClearClip();
    p.FillRect({0, 300, 10, 10}, Color::Green());
  });
  EXPECT_TRUE(Near(At(75, 75), {255, 0, 0, 255})) << At(75, 75);
  EXPECT_TRUE(Near(At(25, 25), BG8)) << At(25, 25);
  EXPECT_TRUE(Near(At(150, 150), BG8)) << At(150, 150);
  EXPECT_TRUE(Near(At(5, 305), {0, 255, 0, 255})) << At(5, 305);
}

TEST_F(PainterTest, LayersDrawInAscendingOrder) {
  FnLayer top([](Painter& p) { p.FillRect({0, 0, 50, 50}, Color::Green()); }, 10);
  FnLayer bottom([](Painter& p) { p.FillRect({0, 0, 50, 50}, Color::Red()); }, -5);
  Frame();
  EXPECT_TRUE(Near(At(25, 25), {0, 255, 0, 255})) << At(25, 25);
}

class TextTest : public PainterTest {
 protected:
  // Pixels of the box that differ from the background.
  int Ink(Vec2 topLeft, Vec2 size) {
    int n = 0;
    for (int y = int(topLeft.y); y < int(topLeft.y + size.y); ++y)
      for (int x = int(topLeft.x); x < int(topLeft.x + size.x); ++x)
        if (!Near(At(x, y), BG8, 8)) ++n;
    return n;
  }
  // Pixels of `text` drawn alone, as a mask of ink.
  std::vector<bool> Mask(const char* text, float size) {
    Vec2 m = renderer->painter().MeasureText(text, size);
    DrawOnce([&](Painter& p) { p.DrawText(text, {10, 10}, size, Color::White()); });
    std::vector<bool> mask;
    for (int y = 10; y < 10 + int(m.y); ++y)
      for (int x = 10; x < 10 + int(m.x); ++x) mask.push_back(!Near(At(x, y), BG8, 8));
    return mask;
  }
  SdlPainter& sdl() { return static_cast<SdlPainter&>(renderer->painter()); }
};

TEST_F(TextTest, LatinAndChineseTextDrawInk) {
  const char* const texts[] = {"Starwake", "开始", "Lv 3 开始!"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Vec2 size = renderer->painter().MeasureText(text, 24);
    EXPECT_GT(size.x, 20);
    EXPECT_GE(size.y, 24);
    ASSERT_LT(size.x + 50, W);
    DrawOnce([&](Painter& p) { p.DrawText(text, {10, 100}, 24, {1, 1, 0, 1}); });
    EXPECT_GT(Ink({10, 100}, size), 40);
    // Nothing outside the measured box.
    EXPECT_EQ(Ink({10 + size.x + 2, 100}, {40, size.y}), 0);
    EXPECT_EQ(Ink({10, 100 + size.y + 1}, {size.x, 20}), 0);
  }
}

TEST_F(TextTest, ChineseComesFromTheFallbackFontNotMissingGlyphBoxes) {
  ASSERT_TRUE(sdl().text().hasFallback()) << "fonts-wqy-microhei is in scripts/setup";
  // Missing glyphs would all draw the same box; real glyphs differ.
  std::vector<bool> kai = Mask("开", 40), shi = Mask("始", 40);
  ASSERT_EQ(kai.size(), shi.size());
  int differing = 0;
  for (size_t i = 0; i < kai.size(); ++i) differing += kai[i] != shi[i];
  EXPECT_GT(differing, 50);
}

TEST_F(TextTest, TextIsTintedWithItsColour) {
  DrawOnce([](Painter& p) { p.DrawText("MMMM", {10, 10}, 48, {1, 0, 0, 1}); });
  // Red ink over grey: strong red where the glyphs are, never more green or blue than the grey.
  int red = 0, tinted = 0;
  for (int y = 10; y < 60; ++y)
    for (int x = 10; x < 150; ++x) {
      Rgba8 px = At(x, y);
      if (px.r > 200 && px.g < 40) ++red;
      if (px.g > BG8.g + 2 || px.b > BG8.b + 2 || px.r + 2 < BG8.r) ++tinted;
    }
  EXPECT_GT(red, 100);
  EXPECT_EQ(tinted, 0);
}

TEST_F(TextTest, SteadyTextRendersOnceAndTheCacheIsBounded) {
  TextCache& cache = sdl().text();
  int before = cache.renders();
  DrawOnce([](Painter& p) { p.DrawText("Score 100", {0, 0}, 20, Color::White()); });
  DrawOnce([](Painter& p) { p.DrawText("Score 100", {0, 0}, 20, {1, 0, 0, 1}); });
  EXPECT_EQ(cache.renders(), before + 1) << "a new colour is a tint, not a new line";
  DrawOnce([](Painter& p) { p.DrawText("Score 100", {0, 0}, 24, Color::White()); });
  EXPECT_EQ(cache.renders(), before + 2) << "a new size is a new line";

  // Fill the cache past its bound: the oldest line goes, the newest stays.
  before = cache.renders();
  for (int i = 0; i < TextCache::CAPACITY + 8; ++i) cache.Get("line " + std::to_string(i), 16);
  EXPECT_EQ(cache.renders(), before + TextCache::CAPACITY + 8);
  cache.Get("line " + std::to_string(TextCache::CAPACITY + 7), 16);
  EXPECT_EQ(cache.renders(), before + TextCache::CAPACITY + 8);
  cache.Get("line 0", 16);
  EXPECT_EQ(cache.renders(), before + TextCache::CAPACITY + 9);
}

TEST_F(TextTest, AChurnedCacheStillFindsEveryLineItKeeps) {
  TextCache& cache = sdl().text();
  // Lines come and go many times over: the last CAPACITY made are all found without a render.
  const int made = 3 * TextCache::CAPACITY + 17;
  for (int i = 0; i < made; ++i) cache.Get("churn " + std::to_string(i), 10 + i % 7);
  int before = cache.renders();
  for (int i = made - TextCache::CAPACITY; i < made; ++i)
    ASSERT_NE(cache.Get("churn " + std::to_string(i), 10 + i % 7), nullptr);
  EXPECT_EQ(cache.renders(), before);
}

TEST_F(TextTest, AMeasuredTextIsMadeOnceAndDrawnAsMeasured) {
  TextCache& cache = sdl().text();
  int before = cache.renders();
  Vec2 size = cache.Measure("Measured first", 22);
  const TextCache::Line* line = cache.Get("Measured first", 22);
  EXPECT_EQ(cache.renders(), before + 1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->width, static_cast<int>(size.x));
  EXPECT_EQ(line->height, static_cast<int>(size.y));
  // A line joining fonts measures as its runs side by side.
  Vec2 latin = cache.Measure("Lv 3 ", 22), joined = cache.Measure("Lv 3 开始", 22);
  EXPECT_GT(joined.x, latin.x);
  EXPECT_GE(joined.y, latin.y);
}

TEST_F(TextTest, NumbersAreMadeOfDigitLinesAndLookTheSame) {
  TextCache& cache = sdl().text();
  // The row of digits is as wide as the whole line made at once.
  const TextCache::Line* line = cache.Get("2079", 30);
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(renderer->painter().MeasureText("2079", 30).x, line->width, 2);
  int before = cache.renders();
  DrawOnce([](Painter& p) { p.DrawText("2079", {10, 10}, 30, Color::White()); });
  EXPECT_LE(cache.renders(), before + 4);
  EXPECT_GT(Ink({10, 10}, renderer->painter().MeasureText("2079", 30)), 100);
  before = cache.renders();
  DrawOnce([](Painter& p) { p.DrawText("9702", {10, 10}, 30, Color::White()); });
  EXPECT_EQ(cache.renders(), before) << "a new number of known digits makes no line";
}

TEST_F(TextTest, OneCharacterLinesAtNeighbourSizesKeepTheirOwnSlots) {
  TextCache& cache = sdl().text();
  cache.Get("1", 24);
  cache.Get("0", 25);
  int before = cache.renders();
  cache.Get("1", 24);
  cache.Get("0", 25);
  EXPECT_EQ(cache.renders(), before);
}

TEST_F(TextTest, EmptyTextMeasuresOneLineAndDrawsNothing) {
  Vec2 empty = renderer->painter().MeasureText("", 30);
  EXPECT_EQ(empty.x, 0);
  EXPECT_NEAR(empty.y, renderer->painter().MeasureText("A", 30).y, 1);
  DrawOnce([](Painter& p) { p.DrawText("", {10, 10}, 30, Color::White()); });
  EXPECT_EQ(Ink({0, 0}, {50, 50}), 0);
}

// A glow spot's shape, away from any surface: a small spot is one triangle that holds the whole
// circle the texture shows (clear past 0.93 of its radius) and samples every point of it where
// the square did; a large one is the square at the asked reach.
TEST(GlowSpotTest, ASmallSpotsTriangleHoldsTheShownCircleAndMapsItAsTheSquare) {
  const struct {
    Vec2 centre, radius;
  } cases[] = {{{40, 30}, {10, 10}}, {{5, -3}, {16, 6}}, {{100, 200}, {1.5f, 1.5f}}};
  for (const auto& c : cases) {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    AppendGlowSpot(v, idx, c.centre, c.radius, {255, 255, 255, 255});
    ASSERT_EQ(v.size(), 3u);
    ASSERT_EQ(idx.size(), 3u);
    auto P = [&](int i) { return Vec2(v[i].position.x, v[i].position.y); };
    auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
    const float area = cross(P(1) - P(0), P(2) - P(0));
    for (int k = 0; k < 36; ++k) {
      const float a = static_cast<float>(k) * 10 * mathf::DEG2RAD;
      const Vec2 unit{0.93f * std::cos(a), 0.93f * std::sin(a)};  // texture radii
      const Vec2 p = c.centre + Vec2(unit.x * c.radius.x, unit.y * c.radius.y);
      const float w0 = cross(P(1) - p, P(2) - p) / area, w1 = cross(P(2) - p, P(0) - p) / area;
      const float w2 = 1 - w0 - w1;
      EXPECT_GE(std::min({w0, w1, w2}), -1e-4f) << "angle " << k * 10;
      const float u = w0 * v[0].tex_coord.x + w1 * v[1].tex_coord.x + w2 * v[2].tex_coord.x;
      const float t = w0 * v[0].tex_coord.y + w1 * v[1].tex_coord.y + w2 * v[2].tex_coord.y;
      EXPECT_NEAR(u, 0.5f + unit.x * 0.5f, 1e-4f);
      EXPECT_NEAR(t, 0.5f + unit.y * 0.5f, 1e-4f);
    }
  }
}

TEST(GlowSpotTest, ALargeSpotIsTheSquareAtItsReach) {
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  AppendGlowSpot(v, idx, {50, 60}, {40, 40}, {255, 255, 255, 255}, 0.9f);
  ASSERT_EQ(v.size(), 4u);
  ASSERT_EQ(idx.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].position.x, 50 - 36.0f);
  EXPECT_FLOAT_EQ(v[2].position.y, 60 + 36.0f);
  EXPECT_NEAR(v[0].tex_coord.x, 0.05f, 1e-6f);
  EXPECT_NEAR(v[2].tex_coord.y, 0.95f, 1e-6f);
}
