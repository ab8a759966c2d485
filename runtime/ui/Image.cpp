#include "runtime/ui/Image.h"

#include <cmath>

#include "runtime/core/Math.h"
#include "runtime/render/Sprite.h"

REGISTER_COMPONENT(Image, 0);

void Image::Describe(Fields& f) {
  Graphic::Describe(f);
  f("sprite", sprite);
  f("fillAmount", fillAmount);
  f("fillMethod", fillMethod);
}

void Image::Draw(UiDrawContext& ctx, const UiFrame& frame) {
  Color c = drawColor();
  float fill = mathf::Clamp01(fillAmount);
  if (c.a <= 0 || fill <= 0) return;
  Rect r = ctx.ToSurface(frame.ScreenRect());
  if (r.w <= 0 || r.h <= 0) return;
  Painter& p = ctx.painter();
  if (sprite) {
    p.DrawSprite(*sprite, r, c, 0, BlendMode::Alpha, fill, fillMethod);
    return;
  }
  switch (fillMethod) {
    case FillMethod::Horizontal:
      p.FillRect({r.x, r.y, r.w * fill, r.h}, c);
      break;
    case FillMethod::Vertical:  // from the bottom, which is the surface's larger y
      p.FillRect({r.x, r.y + r.h * (1 - fill), r.w, r.h * fill}, c);
      break;
    case FillMethod::Radial360:
      if (fill >= 1)
        p.FillRect(r, c);
      else
        DrawRadial(ctx, r, fill, c);
      break;
  }
}

void Image::DrawRadial(UiDrawContext& ctx, const Rect& r, float fill, Color c) const {
  // A fan around the centre, clockwise from the top, each ray cut at the rect's edge.
  constexpr int STEPS = 48;
  Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  Vec2 half{r.w * 0.5f, r.h * 0.5f};
  Vec2 points[STEPS + 2];
  int n = 0;
  points[n++] = centre;
  int steps = std::max(1, static_cast<int>(std::ceil(fill * STEPS)));
  for (int i = 0; i <= steps; ++i) {
    float a = 2 * mathf::PI * fill * static_cast<float>(i) / static_cast<float>(steps);
    Vec2 dir{std::sin(a), -std::cos(a)};  // surface y grows downwards
    float tx = std::fabs(dir.x) > 1e-6f ? half.x / std::fabs(dir.x) : 1e30f;
    float ty = std::fabs(dir.y) > 1e-6f ? half.y / std::fabs(dir.y) : 1e30f;
    points[n++] = centre + dir * std::min(tx, ty);
  }
  ctx.painter().FillPolygon(std::span<const Vec2>(points, n), c);
}
