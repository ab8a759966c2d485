// The painter drawing through SDL's renderer (as in a window) with its origin moved, as when the
// window's viewport reaches past the view: whatever is drawn, clipped or not, lands where the view
// lies in the target, moved by the origin.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "runtime/core/Assets.h"
#include "runtime/render/SdlPainter.h"

namespace {

constexpr int W = 64, H = 48;
const Color RED{1, 0, 0, 1};

class PainterOrigin : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int m = GetParam();
    _surface =
        SDL_CreateRGBSurfaceWithFormat(0, W + 2 * m, H + 2 * m, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(_surface, nullptr);
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    ASSERT_NE(_renderer, nullptr);
    // No surface handed over: the painter goes through SDL's renderer, as it does in a window.
    _painter = std::make_unique<SdlPainter>(_renderer, W, H, Assets::Root());
  }
  void TearDown() override {
    _painter.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
  }

  // Draws `fn` on black with the view lying `GetParam()` pixels in from the target's top-left.
  template <class Fn>
  void Draw(Fn fn) {
    _painter->SetOrigin(static_cast<float>(GetParam()));
    _painter->Clear(Color::Black());
    fn(*_painter);
    _painter->ClearClip();
    _painter->Flush();
    SDL_RenderFlush(_renderer);
  }

  // Whether view pixel (x, y) is red.
  bool Red(int x, int y) const {
    x += GetParam();
    y += GetParam();
    Uint8 r, g, b;
    const auto* row = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], _surface->format, &r, &g, &b);
    return r > 200 && g < 50 && b < 50;
  }

  SDL_Surface* _surface = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unique_ptr<SdlPainter> _painter;
};

TEST_P(PainterOrigin, RectsLandOnTheirPixels) {
  Draw([](SdlPainter& p) { p.FillRect({10, 8, 12, 6}, RED); });
  EXPECT_TRUE(Red(10, 8));
  EXPECT_TRUE(Red(21, 13));
  EXPECT_FALSE(Red(9, 8));
  EXPECT_FALSE(Red(22, 13));
  EXPECT_FALSE(Red(10, 14));
}

TEST_P(PainterOrigin, TrianglesReachingPastTheViewFillToItsEdge) {
  // A square far larger than the view, with every corner outside it.
  Draw([](SdlPainter& p) {
    const Vec2 square[4] = {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}};
    p.FillPolygon(square, RED);
  });
  EXPECT_TRUE(Red(0, 0));
  EXPECT_TRUE(Red(W - 1, H - 1));
}

TEST_P(PainterOrigin, ClipsCutAtTheirPlaceInTheView) {
  Draw([](SdlPainter& p) {
    p.SetClip({4, 6, 10, 10});
    p.FillRect({0, 0, W, H}, RED);
  });
  EXPECT_TRUE(Red(4, 6));
  EXPECT_TRUE(Red(13, 15));
  EXPECT_FALSE(Red(3, 6));
  EXPECT_FALSE(Red(14, 15));
  EXPECT_FALSE(Red(4, 16));
}

INSTANTIATE_TEST_SUITE_P(Margins, PainterOrigin, ::testing::Values(0, 16));

}  // namespace
