/*
 * Draws a sky of stars that is computed anew each frame instead of being stored: the coordinates
 * of a grid cell seed a small generator, so a cell shows the same stars whenever it comes into
 * view. Draw has Collect go through the layers; each finds the cells the camera sees, generates
 * their stars, then projects, culls and fades them into one shared buffer, which Draw turns into
 * quads in batches. Parallax slides a layer's grid along with the camera, so choosing cells and
 * placing stars must use the same shift. Layers, cells and stars are capped, which bounds the work
 * of a frame.
 */
#include "runtime/render/StarField.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/camera/Camera.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/WorldDraw.h"

REGISTER_COMPONENT(StarField, 0);

namespace {

// A star's core quad is wider than its radius: the soft dot fades well before its rim.
constexpr float CORE_SCALE = 1.6f;
// Halo quad: this many core radii, plus a few reference pixels so pinpoint stars still get one.
constexpr float HALO_SCALE = 4.0f;
// Counted in pixels of a view REFERENCE_HEIGHT tall and scaled to the real height where it is
// used.
constexpr float HALO_PIXELS = 2.0f;
// Below this radius a star dims instead of shrinking, so it never vanishes into a sub-pixel.
constexpr float MIN_RADIUS = 0.5f;
// Stars sent to the painter per batch (bounds the vertex scratch the frame keeps).
constexpr int BATCH = 1024;

// Avalanching 32-bit mix (lowbias32).
uint32_t Mix(uint32_t x) {
  // Each step can be undone, so different inputs give different outputs. Zero maps to zero; the
  // constant that CellSeed adds keeps layer 0 from mixing to 0.
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Cell sizes are read through this floor when generating as well as when choosing cells. Reading
// l.cellSize directly in one place would put the stars on a different grid.
float CellSizeOf(const StarLayer& l) {
  return std::max(l.cellSize, 0.5f);
}

// The frame's visible stars; one buffer for every field, made on first use.
std::span<VisibleStar> Scratch() {
  // The contents last only until the next field draws, as the fields write over the same memory.
  static std::vector<VisibleStar> buffer(StarField::MAX_STARS);
  return buffer;
}

// Casting a double that int cannot hold is undefined, so the value is limited first. Stopping at
// 2^30 leaves room to step past the result without overflow.
int ClampToInt(double v) {
  constexpr double LIMIT = 1 << 30;
  return static_cast<int>(std::clamp(v, -LIMIT, LIMIT));
}

}  // namespace

// ---- Sky helpers -----------------------------------------------------------------------------

namespace sky {

// The casts to unsigned make negative cells wrap in a defined way. Mixing between the coordinates,
// with a different factor for each, keeps (1, 2) from simply matching (2, 1).
uint32_t CellSeed(int cx, int cz, int layer, uint32_t seed) {
  uint32_t h = Mix(seed ^ Mix(static_cast<uint32_t>(layer) * 0xcb1ab31fu + 0x165667b1u));
  h = Mix(h ^ (static_cast<uint32_t>(cx) * 0x8da6b343u));
  return Mix(h ^ (static_cast<uint32_t>(cz) * 0xd8163841u));
}

float NextUnit(uint32_t& state) {
  state += 0x9e3779b9u;
  // 24 bits are what a float holds exactly, so the result runs from 0 to 16777215/16777216 and
  // never rounds up to 1, which would push a star into the next cell.
  return static_cast<float>(Mix(state) >> 8) * (1.0f / 16777216.0f);
}

Vec2 ParallaxShift(const Vec3& cameraPosition, float parallax) {
  // Parallax 1 gives no shift and the layer stays put in the world; 0 makes it travel with the
  // camera, as if endlessly far. At 0.25 a camera at x = 100 shifts the layer by 75.
  return Vec2(cameraPosition.x, cameraPosition.z) * (1.0f - parallax);
}

float DistanceFade(float depth, float maxDistance) {
  // The fade takes the last quarter of the range. With maxDistance 400 it starts at 300, is at one
  // half at 350 and reaches zero at 400, eased at both ends.
  float t = mathf::InverseLerp(maxDistance * 0.75f, maxDistance, depth);
  return 1.0f - t * t * (3 - 2 * t);
}

CellRange VisibleCells(const Camera& camera, float height, float parallax, float cellSize,
                       float maxDistance, int maxCells, float margin) {
  float far = std::min(camera.farClipPlane, maxDistance);
  // The comparisons are negated so that a NaN fails them as well and returns here.
  if (!(cellSize > 0) || maxCells <= 0 || !(far > camera.nearClipPlane)) return {};

  // Where the plane cuts the view pyramid: it crosses the pyramid's edges (apex to the far
  // corners, and round the far face); the x–z box of the crossings holds everything seen.
  Vec3 apex = camera.transform().position();
  const Vec3 corners[4] = {
      camera.ViewportToWorldPoint({0, 0, far}), camera.ViewportToWorldPoint({1, 0, far}),
      camera.ViewportToWorldPoint({1, 1, far}), camera.ViewportToWorldPoint({0, 1, far})};
  double minX = HUGE_VAL, minZ = HUGE_VAL, maxX = -HUGE_VAL, maxZ = -HUGE_VAL;
  auto cross = [&](const Vec3& a, const Vec3& b) {
    double da = a.y - height, db = b.y - height;
    // Only an edge with its ends on either side of the plane, or touching it, adds a point. From y
    // = 10 to y = -30 with the plane at 0, t is 10/40, a quarter of the way along.
    if ((da > 0 && db > 0) || (da < 0 && db < 0)) return;
    // Equal distances get this far only when both are 0 and the edge lies in the plane. Its first
    // end is added here, and its other end by the far-face edge that starts there.
    double t = da == db ? 0.0 : da / (da - db);
    double x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
  };
  for (int i = 0; i < 4; ++i) {
    cross(apex, corners[i]);
    cross(corners[i], corners[(i + 1) % 4]);
  }
  // With no crossing, the bounds still hold their infinities and the plane is out of view.
  if (minX > maxX) return {};

  // Into the plane's cells, in its parallax-shifted coordinates.
  Vec2 shift = ParallaxShift(apex, parallax);
  double m = std::max(margin, 0.0f);
  // Floor, not truncation, because -0.5 belongs to cell -1. With 10-unit cells, a shift of 5 and
  // no margin, minX = 23 falls in cell 1.
  CellRange r{ClampToInt(std::floor((minX - m - shift.x) / cellSize)),
              ClampToInt(std::floor((minZ - m - shift.y) / cellSize)),
              ClampToInt(std::floor((maxX + m - shift.x) / cellSize)),
              ClampToInt(std::floor((maxZ + m - shift.y) / cellSize))};
  if (r.count() <= maxCells) return r;

  // Too many: keep a window of the same shape around the point the view centres on (where the
  // forward ray meets the plane, else the middle of the box).
  Vec3 f = camera.transform().forward();
  double fx = (minX + maxX) * 0.5, fz = (minZ + maxZ) * 0.5;
  if (std::fabs(f.y) > 1e-6f) {
    double t = (height - apex.y) / f.y;
    // When t is not positive, the view looks away from the plane and the middle of the box stands.
    if (t > 0) fx = apex.x + f.x * t, fz = apex.z + f.z * t;
  }
  // A nearly level view meets the plane very far off, so the focus is pulled back into the box.
  int cx = ClampToInt(std::floor((std::clamp(fx, minX, maxX) - shift.x) / cellSize));
  int cz = ClampToInt(std::floor((std::clamp(fz, minZ, maxZ) - shift.y) / cellSize));
  int64_t w = int64_t(r.x1) - r.x0 + 1, h = int64_t(r.z1) - r.z0 + 1;
  // Shrinking both sides by the square root keeps the shape: 40 × 10 cells with a limit of 100
  // give k = 0.5, so nx = 20 and nz = 100 / 20 = 5. Taking nz from the limit, not from k, keeps
  // the product within maxCells.
  double k = std::sqrt(static_cast<double>(maxCells) / static_cast<double>(r.count()));
  int64_t nx = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(w) * k), 1,
                                   std::min<int64_t>(w, maxCells));
  int64_t nz = std::clamp<int64_t>(maxCells / nx, 1, h);
  // Slides the window back inside the full range when the focus is near an edge, so none of its
  // cells are spent on ground that is out of view.
  int x0 = static_cast<int>(std::clamp<int64_t>(cx - nx / 2, r.x0, r.x1 - nx + 1));
  int z0 = static_cast<int>(std::clamp<int64_t>(cz - nz / 2, r.z0, r.z1 - nz + 1));
  return {x0, z0, x0 + static_cast<int>(nx) - 1, z0 + static_cast<int>(nz) - 1};
}

View::View(const Camera& camera, Vec2 viewSize)
    : _viewProjection(camera.projectionMatrix() * camera.worldToCameraMatrix()),
      _eye(camera.transform().position()),
      _width(viewSize.x),
      _height(viewSize.y),
      _near(camera.nearClipPlane) {
  float tanHalf = std::tan(camera.fieldOfView * mathf::DEG2RAD * 0.5f);
  // Pixels covered by one unit at depth 1: a view 1080 high with a 90° field of view gives 1080 /
  // 2 = 540. The lower bound avoids dividing by zero when the field of view is 0.
  _pixelsPerUnitAt1 = _height / (2.0f * std::max(tanHalf, 1e-4f));
}

Vec3 View::Project(const Vec3& world) const {
  Vec4 clip = _viewProjection * Vec4(world, 1);
  // At a w close to zero a large fixed factor replaces the division. The third value returned is w
  // itself, the depth that CollectLayer compares with maxDistance, and y is flipped because pixels
  // count downwards.
  float inv = std::fabs(clip.w) < 1e-6f ? 1e6f : 1.0f / clip.w;
  return {(clip.x * inv + 1) * 0.5f * _width, (1 - clip.y * inv) * 0.5f * _height, clip.w};
}

bool View::OnScreen(const Vec3& p, float radius) const {
  return p.x + radius >= 0 && p.y + radius >= 0 && p.x - radius <= _width &&
         p.y - radius <= _height;
}

}  // namespace sky

// ---- StarField -------------------------------------------------------------------------------

void StarLayer::Describe(Fields& f) {
  f("density", density);
  f("height", height);
  f("parallax", parallax);
  f("cellSize", cellSize);
  f("size", size);
  f("sizeInPixels", sizeInPixels);
  f("colorA", colorA);
  f("colorB", colorB);
  f("twinkle", twinkle);
  f("twinkleSpeed", twinkleSpeed);
  f("glow", glow);
}

StarField::StarField() {
  // The sky goes under everything by default.
  sortingOrder = -100;
}

void StarField::Describe(Fields& f) {
  WorldRenderer::Describe(f);
  f("layers", layers);
  f("seed", seed);
  f("maxDistance", maxDistance);
}

// Only warns and leaves the layers as they are; the drawing code applies the same limits by
// itself.
void StarField::OnEnable() {
  WorldRenderer::OnEnable();
  const std::string who = "StarField \"" + name() + "\": ";
  if (layers.size() > MAX_LAYERS)
    Log::Warning(who + std::to_string(layers.size()) + " layers; only the first " +
                 std::to_string(MAX_LAYERS) + " are drawn");
  for (size_t i = 0; i < layers.size() && i < MAX_LAYERS; ++i) {
    const StarLayer& l = layers[i];
    if (l.cellSize < 0.5f)
      Log::Warning(who + "layer " + std::to_string(i) + " cell size " + std::to_string(l.cellSize) +
                   " is too small; 0.5 is used");
    float perCell = l.density * CellSizeOf(l) * CellSizeOf(l) / 10000;
    // 1.5 is the largest spread CellStars can pick. A density of 50 in 20-unit cells means 50 ×
    // 400 / 10000 = 2 stars a cell, checked as 3.
    if (perCell * 1.5f > MAX_STARS_PER_CELL)
      Log::Warning(who + "layer " + std::to_string(i) + " is too dense for its cells (" +
                   std::to_string(perCell) + " stars a cell); use smaller cells");
  }
}

// The order of the NextUnit calls is part of what a star is: adding, removing or swapping one
// changes the sky for every seed. A short `out` cuts off the last stars and leaves the earlier
// ones unchanged.
int StarField::CellStars(int layer, int cx, int cz, std::span<Star> out) const {
  if (layer < 0 || layer >= static_cast<int>(std::min<size_t>(layers.size(), MAX_LAYERS))) return 0;
  const StarLayer& l = layers[layer];
  float cell = CellSizeOf(l);
  uint32_t state = sky::CellSeed(cx, cz, layer, seed);
  // Counts vary from half to one and a half times the mean, so the sky clumps a little.
  float mean = std::max(l.density, 0.0f) * cell * cell / 10000;
  float spread = 0.5f + sky::NextUnit(state);
  // The random amount added before the cast rounds by chance: an expected 0.3 stars gives one star
  // in about three cells of ten. Plain truncation would leave sparse layers empty.
  int count = static_cast<int>(mean * spread + sky::NextUnit(state));
  count = std::min({count, MAX_STARS_PER_CELL, static_cast<int>(out.size())});
  float small = std::min(l.size.x, l.size.y), large = std::max(l.size.x, l.size.y);
  for (int i = 0; i < count; ++i) {
    Star& s = out[i];
    float ux = sky::NextUnit(state), uz = sky::NextUnit(state);
    s.position = {(static_cast<float>(cx) + ux) * cell, (static_cast<float>(cz) + uz) * cell};
    // Most stars are faint and small; the bright few are the big ones.
    s.shade = std::pow(sky::NextUnit(state), 2.2f);
    // The shade limits how far a star can get towards the large size, so a faint one is never big,
    // while a bright one varies between 40% and 100% of the way.
    s.size = mathf::Lerp(small, large, s.shade * (0.4f + 0.6f * sky::NextUnit(state)));
    s.phase = sky::NextUnit(state) * 2 * mathf::PI;
    s.rate = l.twinkleSpeed * (0.5f + sky::NextUnit(state));
    // Hashes the state without advancing it, so the id is the same each time the cell is
    // generated.
    s.id = Mix(state ^ 0x5bd1e995u);
  }
  return count;
}

CellRange StarField::VisibleCells(const Camera& camera, int layer) const {
  if (layer < 0 || layer >= static_cast<int>(std::min<size_t>(layers.size(), MAX_LAYERS)))
    return {};
  const StarLayer& l = layers[layer];
  return sky::VisibleCells(camera, l.height, l.parallax, CellSizeOf(l), maxDistance, MAX_CELLS);
}

int StarField::Collect(const Camera& camera, Vec2 viewSize, float time,
                       std::span<VisibleStar> out) const {
  sky::View view(camera, viewSize);
  int n = 0;
  int count = static_cast<int>(std::min<size_t>(layers.size(), MAX_LAYERS));
  // Layers fill the buffer in order, so when it runs out the later ones go short.
  for (int i = 0; i < count && n < static_cast<int>(out.size()); ++i)
    n += CollectLayer(i, camera, view, time, out.subspan(n));
  return n;
}

int StarField::CollectLayer(int layer, const Camera& camera, const sky::View& view, float time,
                            std::span<VisibleStar> out) const {
  const StarLayer& l = layers[layer];
  CellRange cells = VisibleCells(camera, layer);
  Vec2 shift = sky::ParallaxShift(view.eye(), l.parallax);
  float pixel = view.height() / REFERENCE_HEIGHT;
  int n = 0;
  Star stars[MAX_STARS_PER_CELL];
  for (int cz = cells.z0; cz <= cells.z1; ++cz) {
    for (int cx = cells.x0; cx <= cells.x1; ++cx) {
      int k = CellStars(layer, cx, cz, stars);
      for (int i = 0; i < k; ++i) {
        const Star& s = stars[i];
        Vec3 world{s.position.x + shift.x, l.height, s.position.y + shift.y};
        Vec3 p = view.Project(world);
        if (!view.InFront(p) || p.z > maxDistance) continue;
        float radius = l.sizeInPixels ? s.size * pixel : s.size * view.PixelsPerUnit(p.z);
        // The reach of the halo decides, not that of the core, so a star just past the edge still
        // sends its glow into view.
        if (radius <= 0 || !view.OnScreen(p, radius * HALO_SCALE + HALO_PIXELS * pixel)) continue;
        Color c = Color::Lerp(l.colorA, l.colorB, s.shade);
        // Flicker runs from 0 to 1, so a twinkle of 0.4 moves the alpha between 60% and 100%.
        float flicker = 0.5f + 0.5f * std::sin(2 * mathf::PI * s.rate * time + s.phase);
        c.a *= (1 - mathf::Clamp01(l.twinkle) * flicker) * sky::DistanceFade(p.z, maxDistance);
        // The alpha must be scaled before the radius is overwritten: a radius of 0.2 becomes 0.5
        // with 0.4 of the alpha.
        if (radius < MIN_RADIUS) c.a *= radius / MIN_RADIUS, radius = MIN_RADIUS;
        // Below about half an 8-bit step nothing would show, so the star does not take a place in
        // the buffer.
        if (c.a <= 1.0f / 512) continue;
        if (n == static_cast<int>(out.size())) return n;
        out[n++] = {world, {p.x, p.y}, p.z, radius, c, l.glow, s.id, layer};
      }
    }
  }
  return n;
}

// The object's own position says nothing about where the stars are, so the field sorts as a point
// maxDistance straight ahead of the main camera.
Vec3 StarField::SortPoint() const {
  const Camera* camera = Camera::main();
  if (!camera) return transform().position();
  return camera->transform().position() + camera->transform().forward() * maxDistance;
}

void StarField::Draw(WorldDraw& draw) {
  // Reset before the early returns, so a frame that draws nothing reports 0.
  _starsDrawn = 0;
  const Camera* camera = Camera::main();
  if (!camera || layers.empty()) return;
  SDL_Texture* texture = draw.painter.Builtin(BuiltinTexture::Glow);
  if (!texture) return;
  std::span<VisibleStar> stars = Scratch();
  Vec2 size{static_cast<float>(draw.painter.width()), static_cast<float>(draw.painter.height())};
  int n = Collect(*camera, size, Time::unscaledTime(), stars);
  _starsDrawn = n;
  float haloPixels = HALO_PIXELS * size.y / REFERENCE_HEIGHT;

  // Each star is a soft core and a wider, fainter halo, all from the glow texture, in batches.
  draw.vertices.reserve(BATCH * 8);
  draw.indices.reserve(BATCH * 12);
  auto quad = [&](Vec2 c, float r, SDL_Color col) {
    AppendGlowSpot(draw.vertices, draw.indices, c, {r, r}, col);
  };
  // 2500 stars go out as batches of 1024, 1024 and 452.
  for (int start = 0; start < n; start += BATCH) {
    draw.vertices.clear();
    draw.indices.clear();
    for (int i = start; i < std::min(n, start + BATCH); ++i) {
      const VisibleStar& s = stars[i];
      quad(s.pixel, s.radius * CORE_SCALE, ToSdlColor(s.color));
      if (s.glow > 0) {
        Color halo = s.color;
        halo.a *= mathf::Clamp01(s.glow);
        quad(s.pixel, s.radius * HALO_SCALE + haloPixels, ToSdlColor(halo));
      }
    }
    // Light that is added sums the same in whatever order it comes, so the stars need no sorting
    // by depth.
    draw.painter.DrawTexturedTriangles(texture, draw.vertices, draw.indices, BlendMode::Additive);
  }
}
