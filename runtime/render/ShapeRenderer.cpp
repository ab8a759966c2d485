#include "runtime/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/core/Transform.h"
#include "runtime/render/Triangulate.h"
#include "runtime/render/WorldDraw.h"

REGISTER_COMPONENT(ShapeRenderer, 0);

namespace {

float MaxScale(const Transform& t) {
  Vec3 s = glm::abs(t.lossyScale());
  return std::max({s.x, s.y, s.z});
}

// Triangulated outlines, shared by the shapes drawing them: the hulls of a crowd share a few
// outlines, and each new copy (a recycled shell's new shape) triangulated its own on its first
// draw, taking the heap twice. A pure memo of the outline's points, so nothing to reset; the
// table is bounded and an outline no longer drawn gives its slot (and buffers) to the next.
struct Outline {
  uint64_t hash = 0;
  std::vector<Vec2> points;
  std::vector<int> triangles;
};

class Outlines {
 public:
  /// The triangles of `points`; `slot` is the caller's last answer (-1 for none), checked first.
  static const Outline& Of(const std::vector<Vec2>& points, int& slot) {
    Table& t = Get();
    if (slot >= 0 && slot < static_cast<int>(t.rows.size()) && t.rows[slot].points == points)
      return t.rows[slot];
    const uint64_t hash = HashOf(points);
    for (size_t i = 0; i < t.rows.size(); ++i)
      if (t.rows[i].hash == hash && t.rows[i].points == points) {
        slot = static_cast<int>(i);
        return t.rows[i];
      }
    if (t.rows.size() < CAPACITY) {
      if (t.rows.empty()) t.rows.reserve(CAPACITY);
      t.rows.emplace_back();
      slot = static_cast<int>(t.rows.size() - 1);
    } else {
      slot = t.next;
      t.next = (t.next + 1) % static_cast<int>(CAPACITY);
    }
    Outline& row = t.rows[slot];
    row.hash = hash;
    row.points.assign(points.begin(), points.end());
    row.triangles.clear();
    Triangulate(points, row.triangles);
    return row;
  }

 private:
  static constexpr size_t CAPACITY = 512;
  struct Table {
    std::vector<Outline> rows;
    int next = 0;  // the slot a new outline takes once the table is full
  };
  static Table& Get() {
    static thread_local Table table;
    return table;
  }
  static uint64_t HashOf(const std::vector<Vec2>& points) {
    uint64_t h = 1469598103934665603ull;
    for (const Vec2& p : points)
      for (float v : {p.x, p.y}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
      }
    return h;
  }
};

// Segments for a circle covering `pixels` of radius on screen.
int CircleSegments(float pixels) {
  return std::clamp(static_cast<int>(pixels * 0.5f) + 12, 12, 96);
}

// Circles up to this radius on screen (pixels) are drawn from the 64-pixel dot texture; larger
// ones keep their fan, which stays sharp at any size.
constexpr float DOT_MAX_PIXELS = 24;

}  // namespace

void ShapeRenderer::Describe(Fields& f) {
  WorldRenderer::Describe(f);
  f("kind", kind);
  f("points", points);
  f("radius", radius);
  f("thickness", thickness);
  f("closed", closed);
  f("color", color);
  f("emissionColor", emissionColor);
  f("glowRadius", glowRadius);
  f("additive", additive);
}

bool ShapeRenderer::Emits() const {
  return emissionColor.a > 0 && emissionColor.r + emissionColor.g + emissionColor.b > 0.004f;
}

float ShapeRenderer::Extent() const {
  float e = 0;
  switch (kind) {
    case ShapeKind::Circle:
      e = radius;
      break;
    case ShapeKind::Ring:
      e = radius + thickness * 0.5f;
      break;
    case ShapeKind::Polygon:
    case ShapeKind::Line:
      for (Vec2 p : points) e = std::max(e, glm::length(p));
      if (kind == ShapeKind::Line) e += thickness * 0.5f;
      break;
  }
  return e * MaxScale(transform());
}

void ShapeRenderer::Draw(WorldDraw& draw) {
  Vec3 centre = draw.Project(transform().position());
  if (!draw.InFront(centre)) return;
  float ppu = draw.PixelsPerUnit(centre.z);
  if (!draw.OnScreen(centre, ReachPixels(ppu))) return;
  float extent = Extent();
  bool emits = Emits();
  float glow = glowRadius > 0 ? glowRadius : extent * 2.0f;

  if (emits) draw.painter.DrawGlow({centre.x, centre.y}, glow * ppu, emissionColor);
  BlendMode mode = additive ? BlendMode::Additive : BlendMode::Alpha;
  // An additive shape that emits lights its pixels twice: one pass of the two lights' sum
  // shades them once (the glowing shots are thousands).
  const bool oneLight = emits && additive;
  const Color fill = oneLight ? SumOfLights(color, emissionColor) : color;
  const bool lightPass = emits && !oneLight;
  if (kind == ShapeKind::Circle && radius > 0 && extent * ppu <= DOT_MAX_PIXELS) {
    DrawDot(draw, mode, fill, lightPass);
    return;
  }
  if (!BuildGeometry(draw, ppu)) return;
  draw.painter.FillTriangles(draw.points, draw.indices, fill, mode);
  if (lightPass)
    draw.painter.FillTriangles(draw.points, draw.indices, emissionColor, BlendMode::Additive);
}

bool ShapeRenderer::MayShow(const WorldDraw& draw, const Vec3& sortPoint) const {
  Vec3 centre = draw.Project(sortPoint);
  return draw.InFront(centre) && draw.OnScreen(centre, ReachPixels(draw.PixelsPerUnit(centre.z)));
}

float ShapeRenderer::ReachPixels(float pixelsPerUnit) const {
  float extent = Extent();
  float glow = glowRadius > 0 ? glowRadius : extent * 2.0f;
  // Generous bound: a tilted view stretches shapes, a glow reaches past them.
  return std::max(extent * 2, Emits() ? glow : 0.0f) * pixelsPerUnit;
}

bool ShapeRenderer::DrawDot(WorldDraw& draw, BlendMode mode, Color colour, bool emits) {
  SDL_Texture* dot = draw.painter.Builtin(BuiltinTexture::Disc);
  if (!dot) return false;
  glm::mat4 m = transform().localToWorldMatrix();
  const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  draw.vertices.clear();
  draw.indices.clear();
  SDL_Color fill = ToSdlColor(colour);
  for (Vec2 c : corners) {
    Vec3 s = draw.Project(Vec3(m * Vec4(c.x * radius, 0, c.y * radius, 1)));
    if (!draw.InFront(s)) return false;
    draw.vertices.push_back({{s.x, s.y}, fill, {(c.x + 1) * 0.5f, (c.y + 1) * 0.5f}});
  }
  draw.indices.insert(draw.indices.end(), {0, 1, 2, 0, 2, 3});
  draw.painter.DrawTexturedTriangles(dot, draw.vertices, draw.indices, mode);
  if (emits) {
    SDL_Color light = ToSdlColor(emissionColor);
    for (SDL_Vertex& v : draw.vertices) v.color = light;
    draw.painter.DrawTexturedTriangles(dot, draw.vertices, draw.indices, BlendMode::Additive);
  }
  return true;
}

// Fills draw.points (view pixels) and draw.indices; false when nothing can be drawn, or when a
// point is behind the camera (the whole shape is skipped rather than drawn torn).
bool ShapeRenderer::BuildGeometry(WorldDraw& draw, float pixelsPerUnit) {
  draw.points.clear();
  draw.indices.clear();
  float scale = MaxScale(transform());
  switch (kind) {
    case ShapeKind::Polygon:
      BuildPolygon(draw);
      break;
    case ShapeKind::Circle:
      BuildDisc(draw, CircleSegments(radius * scale * pixelsPerUnit));
      break;
    case ShapeKind::Ring: {
      float inner = std::max(radius - thickness * 0.5f, 0.0f), outer = radius + thickness * 0.5f;
      BuildBand(draw, inner, outer, CircleSegments(outer * scale * pixelsPerUnit));
      break;
    }
    case ShapeKind::Line:
      BuildLine(draw);
      break;
  }
  if (draw.indices.empty()) return false;
  // Project the local points gathered above, in place.
  glm::mat4 m = transform().localToWorldMatrix();
  for (Vec2& p : draw.points) {
    Vec3 s = draw.Project(Vec3(m * Vec4(p.x, 0, p.y, 1)));
    if (!draw.InFront(s)) return false;
    p = {s.x, s.y};
  }
  return true;
}

void ShapeRenderer::BuildPolygon(WorldDraw& draw) {
  if (points.size() < 3) return;
  const Outline& outline = Outlines::Of(points, _outline);
  draw.points.insert(draw.points.end(), points.begin(), points.end());
  draw.indices.insert(draw.indices.end(), outline.triangles.begin(), outline.triangles.end());
}

void ShapeRenderer::BuildDisc(WorldDraw& draw, int segments) {
  if (radius <= 0) return;
  draw.points.push_back({0, 0});
  float step = 2 * mathf::PI / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    float a = step * static_cast<float>(i);
    draw.points.push_back({std::sin(a) * radius, std::cos(a) * radius});
    draw.indices.insert(draw.indices.end(), {0, 1 + i, 1 + (i + 1) % segments});
  }
}

void ShapeRenderer::BuildBand(WorldDraw& draw, float inner, float outer, int segments) {
  if (outer <= inner) return;
  float step = 2 * mathf::PI / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    Vec2 d{std::sin(step * static_cast<float>(i)), std::cos(step * static_cast<float>(i))};
    draw.points.push_back(d * inner);
    draw.points.push_back(d * outer);
    int a = 2 * i, b = 2 * ((i + 1) % segments);
    draw.indices.insert(draw.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
}

void ShapeRenderer::BuildLine(WorldDraw& draw) {
  size_t n = points.size();
  if (n < 2 || thickness <= 0) return;
  size_t segments = closed && n > 2 ? n : n - 1;
  float half = thickness * 0.5f;
  for (size_t i = 0; i < segments; ++i) {
    Vec2 a = points[i], b = points[(i + 1) % n];
    Vec2 d = b - a;
    float len = glm::length(d);
    if (len < 1e-6f) continue;
    Vec2 side = Vec2(-d.y, d.x) / len * half;
    // Square caps half a stroke long, so consecutive segments overlap at the joints.
    Vec2 ext = d / len * half;
    int base = static_cast<int>(draw.points.size());
    draw.points.insert(draw.points.end(),
                       {a - ext + side, b + ext + side, b + ext - side, a - ext - side});
    draw.indices.insert(draw.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}
