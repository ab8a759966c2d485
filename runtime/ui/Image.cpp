#include "runtime/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Math.h"
#include "runtime/render/Sprite.h"

REGISTER_COMPONENT(Image, 0);

void Image::Describe(Fields& f) {
  Graphic::Describe(f);
  f("sprite", sprite);
  f("fillAmount", fillAmount);
  f("fillMethod", fillMethod);
  f.Range("cornerRadius", cornerRadius, 0, 10000);
  f.Range("outlineWidth", outlineWidth, 0, 10000);
  f("outlineColor", outlineColor);
}

void Image::Draw(UiDrawContext& ctx, const UiFrame& frame) {
  Color c = drawColor();
  float fill = mathf::Clamp01(fillAmount);
  // A clear rectangle with an outline (a focus ring) still draws its outline.
  const bool outlined = !sprite && outlineWidth > 0 && outlineColor.a * tint().a > 0;
  if ((c.a <= 0 && !outlined) || fill <= 0) return;
  Rect r = ctx.ToSurface(frame.ScreenRect());
  if (r.w <= 0 || r.h <= 0) return;
  Painter& p = ctx.painter();
  if (sprite) {
    p.DrawSprite(*sprite, r, c, 0, BlendMode::Alpha, fill, fillMethod);
    return;
  }
  if ((cornerRadius > 0 || outlineWidth > 0) && fillMethod != FillMethod::Radial360) {
    DrawShaped(ctx, r, fill, c, std::fabs(frame.toScreen.scale.y) * ctx.surfaceScaleY());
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

namespace {

constexpr int CORNER_STEPS = 8;
constexpr int ROUNDED_POINTS = 4 * (CORNER_STEPS + 1);

// The outline of `r` with corners of `radius`, clockwise on the surface from the top-left arc.
int RoundedRect(const Rect& r, float radius, Vec2 (&out)[ROUNDED_POINTS]) {
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
  const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                           {r.x + r.w - radius, r.y + radius},
                           {r.x + r.w - radius, r.y + r.h - radius},
                           {r.x + radius, r.y + r.h - radius}};
  int n = 0;
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= CORNER_STEPS; ++i) {
      float a = mathf::PI * (1.0f + 0.5f * static_cast<float>(corner) +
                             0.5f * static_cast<float>(i) / CORNER_STEPS);
      out[n++] = centres[corner] + Vec2{std::cos(a), std::sin(a)} * radius;
    }
  }
  return n;
}

}  // namespace

void Image::DrawShaped(UiDrawContext& ctx, const Rect& r, float fill, Color c, float scale) const {
  Painter& p = ctx.painter();
  // A partial fill shows the part of the whole shape the fill rect leaves.
  const bool cut = fill < 1;
  if (cut) {
    p.SetClip(fillMethod == FillMethod::Vertical
                  ? Rect{r.x, r.y + r.h * (1 - fill), r.w, r.h * fill}
                  : Rect{r.x, r.y, r.w * fill, r.h});
  }
  Vec2 outer[ROUNDED_POINTS], inner[ROUNDED_POINTS];
  const float radius = cornerRadius * scale;
  const float width = std::min(outlineWidth * scale, std::min(r.w, r.h) * 0.5f);
  const int n = RoundedRect(r, radius, outer);
  Rect inset{r.x + width, r.y + width, r.w - 2 * width, r.h - 2 * width};
  RoundedRect(inset, std::max(0.0f, radius - width), inner);
  if (c.a > 0) p.FillPolygon(std::span<const Vec2>(width > 0 ? inner : outer, n), c);
  if (width > 0) {
    // The band between the shape and its inset, one quad per step, so corners have no gaps.
    const Color t = tint();
    const Color o{outlineColor.r * t.r, outlineColor.g * t.g, outlineColor.b * t.b,
                  outlineColor.a * t.a};
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const Vec2 quad[4] = {outer[i], outer[j], inner[j], inner[i]};
      p.FillPolygon(quad, o);
    }
  }
  if (cut) p.ClearClip();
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
