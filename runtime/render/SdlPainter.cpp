#include "runtime/render/SdlPainter.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/platform/Images.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SurfaceRasterizer.h"
#include "runtime/render/TextCache.h"

namespace {

constexpr float FEATHER = 0.5f;  // half-width of the soft rim, pixels

Uint8 Channel(float v) {
  return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color Transparent(SDL_Color c) {
  return {c.r, c.g, c.b, 0};
}

SDL_Color Faded(SDL_Color c, float k) {
  return {c.r, c.g, c.b, static_cast<Uint8>(static_cast<float>(c.a) * std::clamp(k, 0.0f, 1.0f))};
}

SDL_BlendMode ToSdl(BlendMode mode) {
  return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Where the soft glow texture stops showing, as a share of its radius: its alpha there is under
// 0.5 % (one 8-bit step at full colour), and zero past 0.93.
constexpr float GLOW_REACH = 0.9f;
constexpr float GLOW_CLEAR = 0.93f;
// A glow spot up to this radius (pixels, the larger axis) is one triangle: it covers about a
// third more pixels than the square, which on a software rasteriser costs less than a second
// triangle's set-up while the spot is small.
constexpr float GLOW_TRIANGLE_MAX = 16;
// The glow's place in the atlas has clear texels around it, so a triangle reaching past the
// texture's square samples nothing but the glow (share of the texture's size on each side).
constexpr int GLOW_MARGIN_DIVISOR = 2;

// Segments for a circle of `radius` pixels: smooth at any size, cheap when small.
int Segments(float radius) {
  return std::clamp(static_cast<int>(radius * 0.5f) + 12, 12, 128);
}

// A number is drawn a digit at a time: counters and hit numbers show a new number every few
// frames, and each new line took a dozen blocks of heap, where ten digits per size are made once.
// The font's digits share one advance and no kerning, so the row of digits is the same line.
bool DigitsOnly(std::string_view s) {
  if (s.size() < 2) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

SDL_Color ToSdlColor(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

void AppendGlowSpot(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, Vec2 centre,
                    Vec2 radius, SDL_Color c, float reach) {
  const int base = static_cast<int>(vertices.size());
  if (std::max(radius.x, radius.y) <= GLOW_TRIANGLE_MAX) {
    // The triangle around the circle the texture shows: corners at twice its radius, the
    // texture mapped as the square would map it, so every pixel that showed samples the same.
    constexpr float SIN30 = 0.5f, COS30 = 0.8660254f;
    const Vec2 corners[3] = {{0, -2}, {2 * COS30, 2 * SIN30}, {-2 * COS30, 2 * SIN30}};
    for (Vec2 k : corners) {
      const Vec2 unit = k * GLOW_CLEAR;  // in texture radii
      vertices.push_back({{centre.x + unit.x * radius.x, centre.y + unit.y * radius.y},
                          c,
                          {0.5f + unit.x * 0.5f, 0.5f + unit.y * 0.5f}});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
    return;
  }
  const Vec2 r = radius * reach;
  const float lo = (1 - reach) * 0.5f, hi = 1 - lo;
  vertices.push_back({{centre.x - r.x, centre.y - r.y}, c, {lo, lo}});
  vertices.push_back({{centre.x + r.x, centre.y - r.y}, c, {hi, lo}});
  vertices.push_back({{centre.x + r.x, centre.y + r.y}, c, {hi, hi}});
  vertices.push_back({{centre.x - r.x, centre.y + r.y}, c, {lo, hi}});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, int width, int height,
                       const std::filesystem::path& assetsRoot, SDL_Surface* surface)
    : _renderer(renderer),
      _width(width),
      _height(height),
      _text(std::make_unique<TextCache>(renderer, assetsRoot)) {
  if (surface && surface->format->format == SDL_PIXELFORMAT_ARGB8888)
    _raster = std::make_unique<SurfaceRasterizer>(surface);
  if (_raster) _text->KeepPixels(true);
  _verts.reserve(1024);
  _indices.reserve(3072);
  _scratchVerts.reserve(1024);
  _scratchIndices.reserve(3072);
  _batchVerts.reserve(16384);
  _batchIndices.reserve(49152);
  _spriteTextures.reserve(64);
  _pixelsOf.reserve(64);
  MakeAtlas();
}

SdlPainter::~SdlPainter() {
  for (auto& [id, tex] : _spriteTextures)
    if (tex) SDL_DestroyTexture(tex);
  for (SDL_Texture* t : _builtin)
    if (t) SDL_DestroyTexture(t);
  if (_atlas) SDL_DestroyTexture(_atlas);
  SDL_FreeSurface(_atlasPixels);
  for (auto& [tex, pixels] : _pixelsOf) SDL_FreeSurface(pixels);
}

void SdlPainter::SetSize(int width, int height) {
  _width = width;
  _height = height;
}

void SdlPainter::Clear(Color c) {
  _clipped = true;  // whatever the view's clip is, lift it
  ClearClip();
  _sdlDrew = true;
  ++_drawCalls;
  SDL_Color s = ToSdlColor(c);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, 255);
  SDL_RenderClear(_renderer);
}

// ---- Geometry building -----------------------------------------------------------------------

void SdlPainter::AddVertex(Vec2 p, SDL_Color c, Vec2 uv) {
  _verts.push_back(SDL_Vertex{{p.x, p.y}, c, {uv.x, uv.y}});
}

void SdlPainter::AddTriangle(int a, int b, int c) {
  _indices.push_back(a);
  _indices.push_back(b);
  _indices.push_back(c);
}

void SdlPainter::AddQuad(int a, int b, int c, int d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// Ring of quads between two radii; `inner` 0 makes a fan around a centre vertex.
void SdlPainter::AddBand(Vec2 center, float inner, float outer, SDL_Color cInner, SDL_Color cOuter,
                         int segments) {
  int base = static_cast<int>(_verts.size());
  float step = 2 * mathf::PI / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    Vec2 d{std::cos(step * static_cast<float>(i)), std::sin(step * static_cast<float>(i))};
    AddVertex(center + d * inner, cInner);
    AddVertex(center + d * outer, cOuter);
  }
  for (int i = 0; i < segments; ++i) {
    int j = (i + 1) % segments;
    AddQuad(base + 2 * i, base + 2 * i + 1, base + 2 * j + 1, base + 2 * j);
  }
}

void SdlPainter::AddDisc(Vec2 center, float radius, SDL_Color c) {
  int segments = Segments(radius);
  float core = std::max(radius - FEATHER, 0.0f);
  // A disc under a pixel wide fades instead of vanishing.
  if (radius < FEATHER * 2) c = Faded(c, radius / (FEATHER * 2));
  int centre = static_cast<int>(_verts.size());
  AddVertex(center, c);
  int ring = static_cast<int>(_verts.size());
  AddBand(center, core, radius + FEATHER, c, Transparent(c), segments);
  for (int i = 0; i < segments; ++i)
    AddTriangle(centre, ring + 2 * i, ring + 2 * ((i + 1) % segments));
}

void SdlPainter::SetDrawBlend(BlendMode mode) {
  SDL_SetRenderDrawBlendMode(_renderer, ToSdl(mode));
}

int SdlPainter::Batch(SDL_Texture* texture, BlendMode mode, SDL_Surface* pixels) {
  if (_premultiplied) mode = BlendMode::Alpha;  // one blend serves both modes
  // Pixels handed in (a rasterised text line, which has no texture) tell batches apart as a
  // texture does.
  const bool other = texture != _batchTexture || mode != _batchMode || pixels != _batchOwnPixels;
  if (!_batchIndices.empty() && other) Flush();
  if (_raster && (other || _batchIndices.empty())) {
    auto it = pixels || !texture ? _pixelsOf.end() : _pixelsOf.find(texture);
    _batchPixels = it != _pixelsOf.end() ? it->second : pixels;
  }
  _batchTexture = texture;
  _batchMode = mode;
  _batchOwnPixels = pixels;
  return static_cast<int>(_batchVerts.size());
}

void SdlPainter::Append(SDL_Texture* texture, BlendMode mode, std::span<const SDL_Vertex> vertices,
                        std::span<const int> indices, SDL_Surface* pixels) {
  if (_clipEmpty || indices.empty()) return;
  // With premultiplied colours, plain colours and the built-in dots come from the atlas, so the
  // whole world shares one texture and one blend.
  const SDL_FRect* region = nullptr;
  if (_atlas) {
    int k = !texture ? ATLAS_WHITE : texture == _builtin[0] ? 0 : texture == _builtin[1] ? 1 : -1;
    if (k >= 0) {
      region = &_atlasRegions[k];
    } else if (texture == _lastPacked.first) {
      region = &_lastPacked.second;
    } else if (auto it = _atlasOf.find(texture); it != _atlasOf.end()) {
      _lastPacked = *it;
      region = &_lastPacked.second;
    }
    if (region) texture = _atlas;
  }
  int base = Batch(texture, mode, pixels);
  bool additive = mode == BlendMode::Additive;
  for (SDL_Vertex v : vertices) {
    if (_premultiplied) v.color = SurfaceRasterizer::Premultiplied(v.color, additive);
    if (region)
      v.tex_coord = {region->x + v.tex_coord.x * region->w, region->y + v.tex_coord.y * region->h};
    if (_origin != 0) v.position = {v.position.x + _origin, v.position.y + _origin};
    _batchVerts.push_back(v);
  }
  for (int i : indices) _batchIndices.push_back(base + i);
}

void SdlPainter::Submit(SDL_Texture* texture, BlendMode mode) {
  Append(texture, mode, _verts, _indices);
  _verts.clear();
  _indices.clear();
}

void SdlPainter::Flush() {
  if (_batchIndices.empty()) return;
  ++_drawCalls;
  if (_raster) {
    // SDL's queue runs first so that what it drew stays under these triangles.
    if (_sdlDrew) SDL_RenderFlush(_renderer);
    _sdlDrew = false;
    if (_batchPixels || !_batchTexture) _raster->Draw(_batchPixels, _batchVerts, _batchIndices);
  } else {
    SDL_BlendMode blend = _premultiplied ? _premultipliedBlend : ToSdl(_batchMode);
    if (_batchTexture)
      SDL_SetTextureBlendMode(_batchTexture, blend);
    else
      SDL_SetRenderDrawBlendMode(_renderer, blend);
    SDL_RenderGeometry(_renderer, _batchTexture, _batchVerts.data(),
                       static_cast<int>(_batchVerts.size()), _batchIndices.data(),
                       static_cast<int>(_batchIndices.size()));
  }
  _batchVerts.clear();
  _batchIndices.clear();
}

// ---- Painter ---------------------------------------------------------------------------------

void SdlPainter::FillRect(const Rect& r, Color c, BlendMode mode) {
  if (_clipEmpty || r.w <= 0 || r.h <= 0) return;
  SDL_Color s = ToSdlColor(c);
  if (_atlas) {
    // Two triangles in the running batch rather than a draw call of its own.
    AddVertex({r.x, r.y}, s);
    AddVertex({r.x + r.w, r.y}, s);
    AddVertex({r.x + r.w, r.y + r.h}, s);
    AddVertex({r.x, r.y + r.h}, s);
    AddQuad(0, 1, 2, 3);
    Submit(nullptr, mode);
    return;
  }
  Flush();
  _sdlDrew = true;
  ++_drawCalls;
  SetDrawBlend(mode);
  SDL_SetRenderDrawColor(_renderer, s.r, s.g, s.b, s.a);
  SDL_FRect f{r.x + _origin, r.y + _origin, r.w, r.h};
  SDL_RenderFillRectF(_renderer, &f);
}

void SdlPainter::FillPolygon(std::span<const Vec2> points, Color c, BlendMode mode) {
  if (points.size() < 3) return;
  SDL_Color s = ToSdlColor(c);
  for (Vec2 p : points) AddVertex(p, s);
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) AddTriangle(0, i, i + 1);
  Submit(nullptr, mode);
}

void SdlPainter::FillCircle(Vec2 center, float radius, Color c, BlendMode mode) {
  if (radius <= 0) return;
  AddDisc(center, radius, ToSdlColor(c));
  Submit(nullptr, mode);
}

void SdlPainter::DrawRing(Vec2 center, float radius, float thickness, Color c, BlendMode mode) {
  if (radius <= 0 || thickness <= 0) return;
  SDL_Color s = ToSdlColor(c);
  float inner = std::max(radius - thickness * 0.5f, 0.0f), outer = radius + thickness * 0.5f;
  int segments = Segments(outer);
  if (outer - inner < FEATHER * 2) {
    // Hairline: one band fading out on both sides of the middle.
    float mid = (inner + outer) * 0.5f;
    SDL_Color m = Faded(s, (outer - inner) / (FEATHER * 2));
    AddBand(center, std::max(mid - FEATHER, 0.0f), mid, Transparent(m), m, segments);
    AddBand(center, mid, mid + FEATHER, m, Transparent(m), segments);
  } else {
    AddBand(center, std::max(inner - FEATHER, 0.0f), inner + FEATHER, Transparent(s), s, segments);
    AddBand(center, inner + FEATHER, outer - FEATHER, s, s, segments);
    AddBand(center, outer - FEATHER, outer + FEATHER, s, Transparent(s), segments);
  }
  Submit(nullptr, mode);
}

void SdlPainter::DrawLine(Vec2 a, Vec2 b, float thickness, Color c, BlendMode mode) {
  Vec2 d = b - a;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len < 1e-4f || thickness <= 0) return;
  Vec2 n = Vec2(-d.y, d.x) / len;
  SDL_Color s = ToSdlColor(c);
  float half = thickness * 0.5f;
  float core = std::max(half - FEATHER, 0.0f);
  if (thickness < FEATHER * 2) s = Faded(s, thickness / (FEATHER * 2));
  float edge = core + FEATHER * 2;
  // Four lines along the segment: outer rim, core, core, outer rim.
  const float offsets[4] = {-edge, -core, core, edge};
  for (float o : offsets) {
    SDL_Color col = (o == edge || o == -edge) ? Transparent(s) : s;
    AddVertex(a + n * o, col);
    AddVertex(b + n * o, col);
  }
  for (int k = 0; k < 3; ++k) AddQuad(2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2);
  Submit(nullptr, mode);
}

void SdlPainter::DrawGlow(Vec2 center, float radius, Color c) {
  if (radius <= 0) return;
  SDL_Texture* tex = Builtin(BuiltinTexture::Glow);
  if (!tex) return;
  // A large glow's square stops where the falloff stops showing: the shot glows shade a fifth
  // fewer pixels for the same picture.
  AppendGlowSpot(_verts, _indices, center, {radius, radius}, ToSdlColor(c), GLOW_REACH);
  Submit(tex, BlendMode::Additive);
}

void SdlPainter::DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, float degrees,
                            BlendMode mode, float fill, FillMethod method) {
  fill = mathf::Clamp01(fill);
  if (fill <= 0 || dst.w == 0 || dst.h == 0) return;
  SDL_Texture* tex = TextureOf(sprite);
  if (!tex) return;

  // The drawn part as points of the unit square (0..1, y down), fanned from the first.
  Vec2 unit[8];
  int n = 0;
  switch (method) {
    case FillMethod::Horizontal:
      unit[0] = {0, 0}, unit[1] = {fill, 0}, unit[2] = {fill, 1}, unit[3] = {0, 1}, n = 4;
      break;
    case FillMethod::Vertical:
      unit[0] = {0, 1 - fill}, unit[1] = {1, 1 - fill}, unit[2] = {1, 1}, unit[3] = {0, 1}, n = 4;
      break;
    case FillMethod::Radial360: {
      if (fill >= 1) {
        unit[0] = {0, 0}, unit[1] = {1, 0}, unit[2] = {1, 1}, unit[3] = {0, 1}, n = 4;
        break;
      }
      // Clockwise from the top: centre, top middle, the corners passed, the end on the edge.
      unit[n++] = {0.5f, 0.5f};
      unit[n++] = {0.5f, 0};
      const Vec2 corners[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
      float sweep = fill * 360.0f;
      for (int k = 0; k < 4 && 45.0f + 90.0f * static_cast<float>(k) < sweep; ++k)
        unit[n++] = corners[k];
      float a = sweep * mathf::DEG2RAD;
      Vec2 dir{std::sin(a), -std::cos(a)};
      float t = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
      unit[n++] = Vec2(0.5f, 0.5f) + dir * t;
      break;
    }
  }

  SDL_Color s = ToSdlColor(tint);
  float iw = static_cast<float>(std::max(sprite.imageWidth(), 1));
  float ih = static_cast<float>(std::max(sprite.imageHeight(), 1));
  const Rect& r = sprite.region;
  Vec2 centre{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
  float cs = std::cos(degrees * mathf::DEG2RAD), sn = std::sin(degrees * mathf::DEG2RAD);
  for (int i = 0; i < n; ++i) {
    Vec2 local{dst.x + unit[i].x * dst.w - centre.x, dst.y + unit[i].y * dst.h - centre.y};
    Vec2 p = centre + Vec2(local.x * cs - local.y * sn, local.x * sn + local.y * cs);
    AddVertex(p, s, {(r.x + unit[i].x * r.w) / iw, (r.y + unit[i].y * r.h) / ih});
  }
  for (int i = 1; i + 1 < n; ++i) AddTriangle(0, i, i + 1);
  Submit(tex, mode);
}

Vec2 SdlPainter::MeasureText(std::string_view utf8, float size) {
  if (!DigitsOnly(utf8)) return _text->Measure(utf8, size);
  Vec2 total{0, 0};
  for (size_t i = 0; i < utf8.size(); ++i) {
    Vec2 digit = _text->Measure(utf8.substr(i, 1), size);
    total = {total.x + digit.x, std::max(total.y, digit.y)};
  }
  return total;
}

void SdlPainter::DrawText(std::string_view utf8, Vec2 topLeft, float size, Color c) {
  DrawTextScaled(utf8, topLeft, size, 1, c);
}

void SdlPainter::DrawTextScaled(std::string_view utf8, Vec2 topLeft, float size, float scale,
                                Color c) {
  if (_clipEmpty || c.a <= 0 || scale <= 0) return;
  if (DigitsOnly(utf8)) {
    for (size_t i = 0; i < utf8.size(); ++i) {
      DrawTextScaled(utf8.substr(i, 1), topLeft, size, scale, c);
      topLeft.x += _text->Measure(utf8.substr(i, 1), size).x * scale;
    }
    return;
  }
  // Making a line may drop the least recent one, whose pixels a pending batch could still use.
  if (_raster) Flush();
  const TextCache::Line* line = _text->Get(utf8, size);
  if (!line) return;
  SDL_Color s = ToSdlColor(c);
  // Whole pixels keep glyph edges crisp: at scale 1 each texel lands on one pixel.
  float x0 = std::round(topLeft.x), y0 = std::round(topLeft.y);
  float w = static_cast<float>(line->width) * scale, h = static_cast<float>(line->height) * scale;
  if (line->pixels) {
    float x1 = x0 + w, y1 = y0 + h;
    const SDL_Vertex quad[4] = {
        {{x0, y0}, s, {0, 0}}, {{x1, y0}, s, {1, 0}}, {{x1, y1}, s, {1, 1}}, {{x0, y1}, s, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    Append(line->texture, BlendMode::Alpha, quad, indices, line->pixels);
    return;
  }
  Flush();
  _sdlDrew = true;
  ++_drawCalls;
  SDL_SetTextureColorMod(line->texture, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(line->texture, s.a);
  SDL_FRect dst{x0 + _origin, y0 + _origin, w, h};
  SDL_RenderCopyF(_renderer, line->texture, nullptr, &dst);
}

void SdlPainter::SetClip(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  bool empty = x1 <= x0 || y1 <= y0;
  SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
  // Canvases set and lift clips by the hundred; only a real change ends the batch.
  if (_clipped && empty == _clipEmpty &&
      (empty || (clip.x == _clip.x && clip.y == _clip.y && clip.w == _clip.w && clip.h == _clip.h)))
    return;
  Flush();
  _clipped = true;
  _clipEmpty = empty;
  _clip = clip;
  if (_clipEmpty) return;
  if (_raster) _raster->SetClip(&clip);
  const int shift = static_cast<int>(_origin);
  const SDL_Rect moved{clip.x + shift, clip.y + shift, clip.w, clip.h};
  SDL_RenderSetClipRect(_renderer, &moved);
}

void SdlPainter::ClearClip() {
  if (!_clipped) return;
  Flush();
  _clipped = false;
  _clipEmpty = false;
  SDL_RenderSetClipRect(_renderer, nullptr);
  if (_raster) _raster->SetClip(nullptr);
}

// ---- Renderer-side calls ---------------------------------------------------------------------

void SdlPainter::FillTriangles(std::span<const Vec2> points, std::span<const int> indices, Color c,
                               BlendMode mode) {
  if (_clipEmpty || indices.empty()) return;
  SDL_Color s = ToSdlColor(c);
  for (Vec2 p : points) AddVertex(p, s);
  _indices.insert(_indices.end(), indices.begin(), indices.end());
  Submit(nullptr, mode);
}

void SdlPainter::DrawTexturedTriangles(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                                       std::span<const int> indices, BlendMode mode) {
  if (!texture) return;
  Append(texture, mode, vertices, indices);
}

SDL_Texture* SdlPainter::TextureOf(const Sprite& sprite) {
  if (auto it = _spriteTextures.find(sprite.id()); it != _spriteTextures.end()) return it->second;
  SDL_Texture* tex = sprite.surface() ? Keep(sprite.surface(), true) : nullptr;
  if (!tex)
    Log::Warning("render: no texture for sprite \"" + sprite.path() + "\": " + SDL_GetError());
  // A failure is remembered too, so it is reported once.
  _spriteTextures.emplace(sprite.id(), tex);
  return tex;
}

SDL_Texture* SdlPainter::Builtin(BuiltinTexture which) {
  SDL_Texture*& tex = _builtin[static_cast<int>(which)];
  if (tex) return tex;
  SDL_Surface* s =
      which == BuiltinTexture::Glow ? images::MakeSoftCircle(128, 1.5f) : images::MakeDisc(64);
  if (!s) return nullptr;
  tex = Keep(s);
  SDL_FreeSurface(s);
  return tex;
}

// A texture of `surface` (premultiplied when the painter blends so); the rasteriser keeps a copy
// of its pixels. The caller keeps `surface`.
SDL_Texture* SdlPainter::Keep(SDL_Surface* surface, bool atlas) {
  SDL_Surface* copy = _premultiplied || _raster
                          ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)
                          : nullptr;
  if (copy && _premultiplied) SurfaceRasterizer::Premultiply(copy);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(_renderer, copy ? copy : surface);
  if (tex) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  SDL_FRect uv;
  if (tex && copy && atlas && _atlas && Pack(copy, uv)) _atlasOf.emplace(tex, uv);
  if (tex && _raster && copy) {
    _pixelsOf.emplace(tex, copy);
    copy = nullptr;
  }
  SDL_FreeSurface(copy);
  return tex;
}

// The glow texture in the middle of clear texels half its size wide on every side (premultiplied
// as the atlas is): a glow spot's triangle reaches past the texture's square.
SDL_Surface* SdlPainter::MarginedGlow() {
  constexpr int SIZE = 128, MARGIN = SIZE / GLOW_MARGIN_DIVISOR;
  SDL_Surface* glow = images::MakeSoftCircle(SIZE, 1.5f);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, SIZE + 2 * MARGIN, SIZE + 2 * MARGIN, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (glow && out) {
    SDL_FillRect(out, nullptr, 0);
    SDL_SetSurfaceBlendMode(glow, SDL_BLENDMODE_NONE);
    SDL_Rect at{MARGIN, MARGIN, SIZE, SIZE};
    SDL_BlitSurface(glow, nullptr, out, &at);
  }
  SDL_FreeSurface(glow);
  return out;
}

// One texture holding a white patch, the built-in dots and the small sprites, for the
// premultiplied window path; off (each kind its own texture and blend) when the renderer cannot
// blend premultiplied colours.
void SdlPainter::MakeAtlas() {
  _premultipliedBlend = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  if (_raster) {
    _premultiplied = true;  // the rasteriser blends so itself and needs no atlas
    return;
  }
  _atlasPixels =
      SDL_CreateRGBSurfaceWithFormat(0, ATLAS_SIZE, ATLAS_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
  _atlas = _atlasPixels ? SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STATIC, ATLAS_SIZE, ATLAS_SIZE)
                        : nullptr;
  if (_atlas) {
    SDL_FillRect(_atlasPixels, nullptr, 0);
    SDL_UpdateTexture(_atlas, nullptr, _atlasPixels->pixels, _atlasPixels->pitch);
    SDL_SetTextureScaleMode(_atlas, SDL_ScaleModeLinear);
    _premultiplied = SDL_SetTextureBlendMode(_atlas, _premultipliedBlend) == 0;
  }
  SDL_Surface* glow = MarginedGlow();
  SDL_Surface* disc = images::MakeDisc(64);
  SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 6, 6, 32, SDL_PIXELFORMAT_ARGB8888);
  if (white) SDL_FillRect(white, nullptr, 0xFFFFFFFFu);
  if (glow) SurfaceRasterizer::Premultiply(glow);
  if (disc) SurfaceRasterizer::Premultiply(disc);
  bool packed = _premultiplied && glow && disc && white && Pack(glow, _atlasRegions[0]) &&
                Pack(disc, _atlasRegions[1]) && Pack(white, _atlasRegions[ATLAS_WHITE]);
  SDL_FreeSurface(glow);
  SDL_FreeSurface(disc);
  SDL_FreeSurface(white);
  if (!packed) {
    _premultiplied = false;
    if (_atlas) SDL_DestroyTexture(_atlas);
    SDL_FreeSurface(_atlasPixels);
    _atlas = nullptr;
    _atlasPixels = nullptr;  // the destructor frees it otherwise, a second time
    return;
  }
  // The glow's region is the texture inside its clear margin.
  SDL_FRect& g = _atlasRegions[0];
  g = {g.x + g.w / 4, g.y + g.h / 4, g.w / 2, g.h / 2};
  // Every plain-colour vertex samples the middle of the white patch.
  SDL_FRect& w = _atlasRegions[ATLAS_WHITE];
  w = {w.x + w.w * 0.5f, w.y + w.h * 0.5f, 0, 0};
}

// Copies `image` (ARGB8888, premultiplied) into the atlas with its edge texels repeated around
// it, so filtering at its border sees what a texture of its own would; `uv` is its place, 0..1.
bool SdlPainter::Pack(SDL_Surface* image, SDL_FRect& uv) {
  constexpr int PAD = 2;
  int w = image->w, h = image->h, pw = w + 2 * PAD, ph = h + 2 * PAD;
  if (w > MAX_PACKED || h > MAX_PACKED || !_atlasPixels) return false;
  if (_shelfX + pw > ATLAS_SIZE) _shelfY += _shelfHeight, _shelfX = 0, _shelfHeight = 0;
  if (_shelfY + ph > ATLAS_SIZE) return false;
  int x0 = _shelfX, y0 = _shelfY;
  _shelfX += pw;
  _shelfHeight = std::max(_shelfHeight, ph);
  auto* dst = static_cast<Uint8*>(_atlasPixels->pixels);
  const auto* src = static_cast<const Uint8*>(image->pixels);
  for (int y = 0; y < ph; ++y) {
    auto* out = reinterpret_cast<Uint32*>(dst + (y0 + y) * _atlasPixels->pitch) + x0;
    const auto* in =
        reinterpret_cast<const Uint32*>(src + std::clamp(y - PAD, 0, h - 1) * image->pitch);
    for (int x = 0; x < pw; ++x) out[x] = in[std::clamp(x - PAD, 0, w - 1)];
  }
  SDL_Rect rect{x0, y0, pw, ph};
  SDL_UpdateTexture(_atlas, &rect, dst + y0 * _atlasPixels->pitch + x0 * 4, _atlasPixels->pitch);
  float size = static_cast<float>(ATLAS_SIZE);
  uv = {static_cast<float>(x0 + PAD) / size, static_cast<float>(y0 + PAD) / size,
        static_cast<float>(w) / size, static_cast<float>(h) / size};
  return true;
}

std::vector<SDL_Vertex>& SdlPainter::ScratchVertices() {
  _scratchVerts.clear();
  return _scratchVerts;
}

std::vector<int>& SdlPainter::ScratchIndices() {
  _scratchIndices.clear();
  return _scratchIndices;
}
