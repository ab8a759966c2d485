#include "runtime/render/NebulaCloud.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/camera/Camera.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/WorldDraw.h"

REGISTER_COMPONENT(NebulaCloud, 0);

namespace {

// The glow texture fades long before its rim; puffs draw larger to keep their visible size.
constexpr float SOFT_SCALE = 1.4f;
// Seeds of the cloud plane are kept apart from any star layer's.
constexpr int PLANE = 0x4e42;

float RangeOf(Vec2 r, float u) {
  return mathf::LerpUnclamped(std::min(r.x, r.y), std::max(r.x, r.y), u);
}

std::span<VisiblePuff> Scratch() {
  static std::array<VisiblePuff, NebulaCloud::MAX_PUFFS> buffer;
  return buffer;
}

// The same falloff as the glow texture: smoothstep from the rim, to the power 1.5.
float Falloff(float d2) {
  if (d2 >= 1) return 0;
  float t = 1 - std::sqrt(d2);
  t = t * t * (3 - 2 * t);
  return t * std::sqrt(t);
}

// Screen-size puffs cost their whole area in fill on a software renderer, and overlapping ones
// pay it again and again. Large puffs are instead summed into a coarse grid of vertex colours
// over the view, drawn once: each pixel is filled one time however many clouds cover it.
constexpr int GRID_COLUMNS = 16;
constexpr int MAX_GRID_ROWS = 64;
// Grid points sample the white core of the disc texture, so the vertex colours pass through.
// Neighbouring points take opposite sides of the core: a cell whose corners all share one colour
// still spans a patch of texture (a software renderer draws such a cell as a scaled copy, and a
// copy of an empty patch is garbage).
float CoreUv(int i) {
  return i % 2 == 0 ? 0.45f : 0.55f;
}
// A puff this many grid cells across (radius) is smooth enough when shaded into the grid.
constexpr float GRID_MIN_CELLS = 2.5f;

class ViewGrid {
 public:
  explicit ViewGrid(Vec2 view) {
    _columns = GRID_COLUMNS;
    float stepX = view.x / static_cast<float>(_columns);
    _rows =
        std::clamp(static_cast<int>(std::ceil(view.y / std::max(stepX, 1.0f))), 1, MAX_GRID_ROWS);
    _step = {stepX, view.y / static_cast<float>(_rows)};
    std::fill_n(Light().begin(), (_columns + 1) * (_rows + 1), Vec3(0));
  }
  Vec2 step() const { return _step; }

  // Adds a puff's light to the grid points under it.
  void Add(const VisiblePuff& p) {
    int x0 = std::max(0, static_cast<int>(std::ceil((p.pixel.x - p.radius.x) / _step.x)));
    int x1 = std::min(_columns, static_cast<int>(std::floor((p.pixel.x + p.radius.x) / _step.x)));
    int y0 = std::max(0, static_cast<int>(std::ceil((p.pixel.y - p.radius.y) / _step.y)));
    int y1 = std::min(_rows, static_cast<int>(std::floor((p.pixel.y + p.radius.y) / _step.y)));
    Vec3 rgb = Vec3(p.color.r, p.color.g, p.color.b) * p.color.a;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float dx = (static_cast<float>(x) * _step.x - p.pixel.x) / p.radius.x;
        float dy = (static_cast<float>(y) * _step.y - p.pixel.y) / p.radius.y;
        Light()[y * (_columns + 1) + x] += rgb * Falloff(dx * dx + dy * dy);
      }
  }

  // Triangles of the cells with any light, into the frame's scratch buffers.
  void Build(WorldDraw& draw) const {
    int stride = _columns + 1;
    for (int y = 0; y <= _rows; ++y)
      for (int x = 0; x <= _columns; ++x) {
        const Vec3& l = Light()[y * stride + x];
        SDL_Color c = ToSdlColor({l.x, l.y, l.z, 1});
        draw.vertices.push_back({{static_cast<float>(x) * _step.x, static_cast<float>(y) * _step.y},
                                 c,
                                 {CoreUv(x), CoreUv(y)}});
      }
    auto dark = [&](int i) {
      const SDL_Color& c = draw.vertices[i].color;
      return c.r == 0 && c.g == 0 && c.b == 0;
    };
    for (int y = 0; y < _rows; ++y)
      for (int x = 0; x < _columns; ++x) {
        int a = y * stride + x, b = a + 1, c = a + stride + 1, d = a + stride;
        if (dark(a) && dark(b) && dark(c) && dark(d)) continue;
        draw.indices.insert(draw.indices.end(), {a, b, c, a, c, d});
      }
  }

 private:
  static std::span<Vec3> Light() {
    static std::array<Vec3, (GRID_COLUMNS + 1) * (MAX_GRID_ROWS + 1)> light;
    return light;
  }

  int _columns, _rows;
  Vec2 _step;
};

// A small puff as one glow quad.
void AddGlow(WorldDraw& draw, const VisiblePuff& p) {
  AppendGlowSpot(draw.vertices, draw.indices, p.pixel, p.radius, ToSdlColor(p.color));
}

}  // namespace

NebulaCloud::NebulaCloud() {
  // Under the stars, which sort at -100 by default.
  sortingOrder = -110;
  // Deep blue, violet and teal, faint.
  colors = {
      {0.10f, 0.16f, 0.45f, 0.10f}, {0.26f, 0.11f, 0.45f, 0.09f}, {0.05f, 0.30f, 0.36f, 0.08f}};
}

void NebulaCloud::Describe(Fields& f) {
  WorldRenderer::Describe(f);
  f("height", height);
  f("parallax", parallax);
  f("cellSize", cellSize);
  f("chance", chance);
  f("puffs", puffs);
  f("radius", radius);
  f("spread", spread);
  f("colors", colors);
  f("intensity", intensity);
  f("driftSpeed", driftSpeed);
  f("driftRadius", driftRadius);
  f("maxDistance", maxDistance);
  f("seed", seed);
}

float NebulaCloud::Reach() const {
  return std::max(spread, 0.0f) + std::max(radius.x, radius.y) * SOFT_SCALE +
         std::max(driftRadius, 0.0f);
}

CellRange NebulaCloud::VisibleCells(const Camera& camera) const {
  return sky::VisibleCells(camera, height, parallax, std::max(cellSize, 1.0f), maxDistance,
                           MAX_CELLS, Reach());
}

int NebulaCloud::Collect(const Camera& camera, Vec2 viewSize, float time,
                         std::span<VisiblePuff> out) const {
  if (colors.empty()) return 0;
  sky::View view(camera, viewSize);
  CellRange cells = VisibleCells(camera);
  Vec2 shift = sky::ParallaxShift(view.eye(), parallax);
  // The plane is seen at a slant: flatten puffs by how steeply the camera looks down on it.
  float squash = std::clamp(std::fabs(camera.transform().forward().y), 0.35f, 1.0f);
  int n = 0;
  for (int cz = cells.z0; cz <= cells.z1; ++cz)
    for (int cx = cells.x0; cx <= cells.x1 && n < static_cast<int>(out.size()); ++cx)
      n += CollectCell(cx, cz, view, shift, squash, time, out.subspan(n));
  return n;
}

int NebulaCloud::CollectCell(int cx, int cz, const sky::View& view, Vec2 shift, float squash,
                             float time, std::span<VisiblePuff> out) const {
  uint32_t state = sky::CellSeed(cx, cz, PLANE, seed);
  if (sky::NextUnit(state) >= chance) return 0;
  float cell = std::max(cellSize, 1.0f);
  Vec2 centre{(static_cast<float>(cx) + sky::NextUnit(state)) * cell,
              (static_cast<float>(cz) + sky::NextUnit(state)) * cell};
  // One hue per cloud, each puff leaning a little towards the next hue.
  size_t hue = static_cast<size_t>(sky::NextUnit(state) * static_cast<float>(colors.size()));
  const Color& base = colors[std::min(hue, colors.size() - 1)];
  const Color& next = colors[(hue + 1) % colors.size()];
  int count = static_cast<int>(RangeOf(puffs, sky::NextUnit(state)) + 0.5f);
  count = std::clamp(count, 0, MAX_PUFFS_PER_CLOUD);
  float loop = std::max(driftRadius, 1e-3f);
  int n = 0;
  for (int i = 0; i < count; ++i) {
    float angle = sky::NextUnit(state) * 2 * mathf::PI;
    float distance = std::sqrt(sky::NextUnit(state)) * spread;
    float r = RangeOf(radius, sky::NextUnit(state));
    float phase = sky::NextUnit(state) * 2 * mathf::PI;
    float lean = sky::NextUnit(state) * 0.5f;
    float strength = 0.6f + 0.4f * sky::NextUnit(state);
    // A slow Lissajous loop of `driftRadius`, travelled at about `driftSpeed`.
    float w = driftSpeed / loop * time;
    Vec2 drift = Vec2(std::sin(w + phase), std::cos(w * 0.77f + phase * 1.3f)) * driftRadius;
    Vec2 at = centre + Vec2(std::sin(angle), std::cos(angle)) * distance + drift;
    Vec3 world{at.x + shift.x, height, at.y + shift.y};
    Vec3 p = view.Project(world);
    if (!view.InFront(p) || p.z > maxDistance) continue;
    float px = r * SOFT_SCALE * view.PixelsPerUnit(p.z);
    if (px < 1 || !view.OnScreen(p, px)) continue;
    Color c = Color::Lerp(base, next, lean);
    c.a *= strength * std::max(intensity, 0.0f) * sky::DistanceFade(p.z, maxDistance);
    if (c.a <= 1.0f / 512) continue;
    if (n == static_cast<int>(out.size())) break;
    out[n++] = {world, {p.x, p.y}, p.z, {px, px * squash}, c};
  }
  return n;
}

Vec3 NebulaCloud::SortPoint() const {
  const Camera* camera = Camera::main();
  if (!camera) return transform().position();
  return camera->transform().position() + camera->transform().forward() * maxDistance;
}

void NebulaCloud::Draw(WorldDraw& draw) {
  _puffsDrawn = 0;
  const Camera* camera = Camera::main();
  if (!camera) return;
  std::span<VisiblePuff> puffList = Scratch();
  Vec2 size{static_cast<float>(draw.painter.width()), static_cast<float>(draw.painter.height())};
  int n = Collect(*camera, size, Time::unscaledTime(), puffList);
  _puffsDrawn = n;
  if (n == 0) return;
  ViewGrid grid(size);
  // Puffs many grid cells wide are shaded into the grid; smaller ones are drawn as glows.
  draw.vertices.clear();
  draw.indices.clear();
  for (int i = 0; i < n; ++i) {
    if (std::min(puffList[i].radius.x, puffList[i].radius.y) >= grid.step().y * GRID_MIN_CELLS)
      grid.Add(puffList[i]);
    else
      AddGlow(draw, puffList[i]);
  }
  if (!draw.indices.empty())
    draw.painter.DrawTexturedTriangles(draw.painter.Builtin(BuiltinTexture::Glow), draw.vertices,
                                       draw.indices, BlendMode::Additive);
  draw.vertices.clear();
  draw.indices.clear();
  grid.Build(draw);
  draw.painter.DrawTexturedTriangles(draw.painter.Builtin(BuiltinTexture::Disc), draw.vertices,
                                     draw.indices, BlendMode::Additive);
}
