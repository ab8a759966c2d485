// Helpers for the rendering tests: a runtime with a small headless renderer, a layer that runs a
// function, and pixel comparisons with a tolerance for rounding in blending.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "runtime/core/Runtime.h"
#include "runtime/render/Painter.h"
#include "runtime/render/Renderer.h"

/// Prints a pixel in failure messages (found by argument lookup, so beside Rgba8).
inline std::ostream& operator<<(std::ostream& os, const Rgba8& p) {
  return os << "rgb(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
}

namespace rendertest {

constexpr int W = 200;
constexpr int H = 400;

/// A layer that draws with a function.
class FnLayer : public RenderLayer {
 public:
  explicit FnLayer(std::function<void(Painter&)> fn, int order = 0)
      : _fn(std::move(fn)), _order(order) {
    RenderLayers::Add(this);
  }
  ~FnLayer() override { RenderLayers::Remove(this); }
  int order() const override { return _order; }
  void Draw(Painter& p) override { _fn(p); }

 private:
  std::function<void(Painter&)> _fn;
  int _order;
};

inline Rgba8 ToRgba8(Color c) {
  auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

/// True when every channel of a and b differs by at most `tolerance`.
inline bool Near(Rgba8 a, Rgba8 b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline int Brightness(Rgba8 p) {
  return p.r + p.g + p.b;
}

/// A fresh runtime with a W × H headless renderer and no camera (the view clears to black).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless needs no display server: make sure none is reachable.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    rt = std::make_unique<Runtime>();
    renderer = Renderer::AddHeadless(*rt, W, H);
    ASSERT_NE(renderer, nullptr);
  }
  void TearDown() override { rt.reset(); }

  /// Runs one frame.
  void Frame() { rt->Tick(1.0 / 60); }
  Rgba8 At(int x, int y) { return renderer->PixelAt(x, y); }

  std::unique_ptr<Runtime> rt;
  Renderer* renderer = nullptr;
};

}  // namespace rendertest
