/*
 * Draws a sprite as textured triangles whose corners are projected to pixels on the CPU, either
 * lying in the object's x–z plane or upright towards the camera. Draw drops what cannot be seen,
 * lets one of two builders fill the vertex and index buffers shared through WorldDraw, then paints
 * glow, picture and emission in that order. The builders leave the vertices white and Draw colours
 * them, so one geometry serves both passes.
 */
#include "runtime/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Transform.h"
#include "runtime/render/WorldDraw.h"

REGISTER_COMPONENT(SpriteRenderer, 0);

namespace {
// Flat sprites seen in perspective are cut into a grid so the picture bends evenly, not along
// the diagonal of two triangles.
constexpr int GRID = 4;
}  // namespace

void SpriteRenderer::Describe(Fields& f) {
  WorldRenderer::Describe(f);
  f("sprite", sprite);
  f("color", color);
  f("emissionColor", emissionColor);
  f("size", size);
  f("facing", facing);
  f("glowRadius", glowRadius);
  f("additive", additive);
}

// A size of {2, 0} with a 128 × 64 region (aspect 2) gives 2 × 1. Without a sprite there is no
// aspect to follow and the result is a 2 × 2 square.
Vec2 SpriteRenderer::LocalSize() const {
  Vec2 s = size;
  if (s.y <= 0 && sprite) s.y = s.x / sprite->aspect();
  if (s.y <= 0) s.y = s.x;
  return s;
}

Vec2 SpriteRenderer::WorldSize() const {
  Vec2 s = LocalSize();
  // A mirrored object has a negative scale; its size must stay positive for the culling reach and
  // the glow.
  Vec3 scale = glm::abs(transform().lossyScale());
  // Flat sprites span local x and z; upright ones x and y.
  return {s.x * scale.x, s.y * (facing == SpriteFacing::Flat ? scale.z : scale.y)};
}

void SpriteRenderer::Draw(WorldDraw& draw) {
  if (!sprite) return;
  SDL_Texture* texture = draw.painter.TextureOf(*sprite);
  if (!texture) return;
  Vec3 centre = draw.Project(transform().position());
  if (!draw.InFront(centre)) return;
  float ppu = draw.PixelsPerUnit(centre.z);
  if (!draw.OnScreen(centre, ReachPixels(ppu))) return;
  Vec2 worldSize = WorldSize();
  float larger = std::max(worldSize.x, worldSize.y);
  bool emits = Emits();
  // The same default as in ReachPixels. If the two drift apart, a glow can be culled while part of
  // it is still in view.
  float glow = glowRadius > 0 ? glowRadius : larger * 0.8f;

  // The builders append, so whatever an earlier draw left in these shared buffers has to go first.
  draw.vertices.clear();
  draw.indices.clear();
  bool built =
      facing == SpriteFacing::Flat ? BuildFlat(draw) : BuildFacing(draw, centre, worldSize);
  if (!built) return;
  // Painted before the picture, which then lies over its own halo.
  if (emits) draw.painter.DrawGlow({centre.x, centre.y}, glow * ppu, emissionColor);
  // An additive picture that emits lights its pixels twice: one pass of the two lights' sum
  // shades them once (the player's shots are thousands).
  const bool oneLight = emits && additive;
  SDL_Color tint = ToSdlColor(oneLight ? SumOfLights(color, emissionColor) : color);
  for (SDL_Vertex& v : draw.vertices) v.color = tint;
  draw.painter.DrawTexturedTriangles(texture, draw.vertices, draw.indices,
                                     additive ? BlendMode::Additive : BlendMode::Alpha);
  if (emits && !oneLight) {
    SDL_Color light = ToSdlColor(emissionColor);
    for (SDL_Vertex& v : draw.vertices) v.color = light;
    draw.painter.DrawTexturedTriangles(texture, draw.vertices, draw.indices, BlendMode::Additive);
  }
}

// Makes the same test as Draw, but from the sort point it is handed, so a change to one belongs in
// the other too.
bool SpriteRenderer::MayShow(const WorldDraw& draw, const Vec3& sortPoint) const {
  if (!sprite) return false;
  Vec3 centre = draw.Project(sortPoint);
  return draw.InFront(centre) && draw.OnScreen(centre, ReachPixels(draw.PixelsPerUnit(centre.z)));
}

bool SpriteRenderer::Emits() const {
  // The three channels together must exceed about one 8-bit step (1/255 is roughly 0.0039);
  // anything dimmer counts as black.
  return emissionColor.a > 0 && emissionColor.r + emissionColor.g + emissionColor.b > 0.004f;
}

float SpriteRenderer::ReachPixels(float pixelsPerUnit) const {
  Vec2 worldSize = WorldSize();
  float larger = std::max(worldSize.x, worldSize.y);
  float glow = glowRadius > 0 ? glowRadius : larger * 0.8f;
  // The factor 1.5 covers a pivot at a corner, from which the far corner of a square is about 1.41
  // sides away: 2 units at 50 pixels each reach 141 pixels, within the 150 allowed.
  return std::max(larger, Emits() ? glow : 0.0f) * pixelsPerUnit * 1.5f;
}

bool SpriteRenderer::BuildFlat(WorldDraw& draw) {
  // Local extents; the matrix applies the object's scale and pose.
  Vec2 local = LocalSize();
  float w = local.x, h = local.y;
  // The pivot counts from the image's top-left and the top points to +z, so z falls as v grows.
  // With h = 2 and a centred pivot, the picture runs from z = 1 down to z = -1.
  float left = -sprite->pivot.x * w, top = sprite->pivot.y * h;
  const Rect& r = sprite->region;
  float iw = static_cast<float>(std::max(sprite->imageWidth(), 1));
  float ih = static_cast<float>(std::max(sprite->imageHeight(), 1));
  glm::mat4 m = transform().localToWorldMatrix();
  auto project = [&](float u, float v) {
    return draw.Project(Vec3(m * Vec4(left + u * w, 0, top - v * h, 1)));
  };
  // Seen square-on the picture stays a parallelogram and one quad maps it exactly; cells would
  // only add seams where the software renderer rounds axis-aligned quads to whole pixels.
  Vec3 c00 = project(0, 0), c10 = project(1, 0), c01 = project(0, 1), c11 = project(1, 1);
  // The diagonals of a parallelogram share a midpoint, so this sum is zero for one. Perspective
  // breaks that: corners (0,0), (10,0), (0,10) and (12,10) leave 2 pixels in x, over the
  // half-pixel limit, and the picture is cut into cells.
  Vec3 skew = c00 + c11 - c10 - c01;
  int grid = std::fabs(skew.x) + std::fabs(skew.y) < 0.5f ? 1 : GRID;
  for (int j = 0; j <= grid; ++j)
    for (int i = 0; i <= grid; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(grid);
      float v = static_cast<float>(j) / static_cast<float>(grid);
      Vec3 s = project(u, v);
      // One vertex that is not in front of the camera drops the whole picture, since its projected
      // position is unusable. The vertices already added stay behind until the next clear.
      if (!draw.InFront(s)) return false;
      draw.vertices.push_back(SDL_Vertex{
          {s.x, s.y}, {255, 255, 255, 255}, {(r.x + u * r.w) / iw, (r.y + v * r.h) / ih}});
    }
  for (int j = 0; j < grid; ++j)
    for (int i = 0; i < grid; ++i) {
      // A row holds grid + 1 vertices. For grid = 4, j = 1, i = 2 the corners are a = 7, b = 8, c
      // = 13 and d = 12, going round the cell.
      int a = j * (grid + 1) + i, b = a + 1, c = a + grid + 2, d = a + grid + 1;
      draw.indices.insert(draw.indices.end(), {a, b, c, a, c, d});
    }
  return true;
}

// Uses the depth of the centre for all four corners, so the picture scales as a whole and is never
// skewed. Screen y grows downwards, hence the top edge is the centre minus the pivot's share of
// the height. Draw has already checked that the centre is in front, so this cannot fail.
bool SpriteRenderer::BuildFacing(WorldDraw& draw, Vec3 centre, Vec2 worldSize) {
  float ppu = draw.PixelsPerUnit(centre.z);
  float w = worldSize.x * ppu, h = worldSize.y * ppu;
  float x0 = centre.x - sprite->pivot.x * w, y0 = centre.y - sprite->pivot.y * h;
  const Rect& r = sprite->region;
  float iw = static_cast<float>(std::max(sprite->imageWidth(), 1));
  float ih = static_cast<float>(std::max(sprite->imageHeight(), 1));
  float u0 = r.x / iw, v0 = r.y / ih, u1 = (r.x + r.w) / iw, v1 = (r.y + r.h) / ih;
  const SDL_Color white{255, 255, 255, 255};
  draw.vertices.push_back({{x0, y0}, white, {u0, v0}});
  draw.vertices.push_back({{x0 + w, y0}, white, {u1, v0}});
  draw.vertices.push_back({{x0 + w, y0 + h}, white, {u1, v1}});
  draw.vertices.push_back({{x0, y0 + h}, white, {u0, v1}});
  draw.indices.insert(draw.indices.end(), {0, 1, 2, 0, 2, 3});
  return true;
}
