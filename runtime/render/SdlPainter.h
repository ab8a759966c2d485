// SdlPainter: the Painter over an SDL_Renderer. Shapes are triangle lists (circles and rings get
// a one-pixel soft rim), glows are a generated radial texture drawn additively, sprites become
// textures on first draw, text comes from TextCache.
//
// Triangles are gathered into one batch while the texture and blend mode stay the same, and the
// batch goes out in one call when either changes, before a rectangle, text or clip change, and at
// the end of the frame: a busy frame is a few hundred draw calls instead of tens of thousands, and
// order (hence blending) is kept. Over a headless surface, batches are rasterised straight into it
// (SurfaceRasterizer) instead of through SDL's software renderer. Vertex and index buffers are
// kept between frames, so steady frames allocate nothing.
// Runtime-internal: the world renderers and the frame loop use the extra triangle calls.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "runtime/render/Painter.h"

class SurfaceRasterizer;
class TextCache;

/// Built-in textures for soft and round dots.
enum class BuiltinTexture { Glow, Disc };

class SdlPainter final : public Painter {
 public:
  /// Draws with `renderer` into a `width` × `height` view; fonts come from `assetsRoot`. With
  /// `surface` (the ARGB8888 surface a software `renderer` draws into), triangles are rasterised
  /// into it directly.
  SdlPainter(SDL_Renderer* renderer, int width, int height, const std::filesystem::path& assetsRoot,
             SDL_Surface* surface = nullptr);
  ~SdlPainter() override;

  /// Changes the surface size (the window was resized).
  void SetSize(int width, int height);
  /// Where the view's top-left lies in the renderer's drawing space (both axes, pixels): every
  /// point drawn is moved by it. The window's GL viewport reaches past the view.
  void SetOrigin(float origin) { _origin = origin; }
  /// Fills the whole surface with `c` and lifts any clip.
  void Clear(Color c);
  /// Sends the triangles gathered so far; call before presenting or reading pixels.
  void Flush();
  /// Draw calls sent since the last ResetDrawCalls() (batches, rectangles, text lines).
  int drawCalls() const { return _drawCalls; }
  void ResetDrawCalls() { _drawCalls = 0; }

  int width() const override { return _width; }
  int height() const override { return _height; }
  void FillRect(const Rect& r, Color c, BlendMode mode = BlendMode::Alpha) override;
  void FillPolygon(std::span<const Vec2> points, Color c,
                   BlendMode mode = BlendMode::Alpha) override;
  void FillCircle(Vec2 center, float radius, Color c, BlendMode mode = BlendMode::Alpha) override;
  void DrawRing(Vec2 center, float radius, float thickness, Color c,
                BlendMode mode = BlendMode::Alpha) override;
  void DrawLine(Vec2 a, Vec2 b, float thickness, Color c,
                BlendMode mode = BlendMode::Alpha) override;
  void DrawGlow(Vec2 center, float radius, Color c) override;
  void DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, float degrees = 0,
                  BlendMode mode = BlendMode::Alpha, float fill = 1,
                  FillMethod method = FillMethod::Horizontal) override;
  Vec2 MeasureText(std::string_view utf8, float size) override;
  void DrawText(std::string_view utf8, Vec2 topLeft, float size, Color c) override;
  void DrawTextScaled(std::string_view utf8, Vec2 topLeft, float size, float scale,
                      Color c) override;
  void SetClip(const Rect& r) override;
  void ClearClip() override;

  /// Triangles of one colour: `indices` index `points`, three per triangle.
  void FillTriangles(std::span<const Vec2> points, std::span<const int> indices, Color c,
                     BlendMode mode);
  /// Textured triangles; vertex colours tint the texture. Nothing is drawn for a null texture.
  void DrawTexturedTriangles(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                             std::span<const int> indices, BlendMode mode);
  /// The texture of `sprite` for this renderer, made on first use; null if it cannot be made.
  SDL_Texture* TextureOf(const Sprite& sprite);
  SDL_Texture* Builtin(BuiltinTexture which);
  /// Scratch buffers the caller may fill and pass back in (cleared, capacity kept).
  std::vector<SDL_Vertex>& ScratchVertices();
  std::vector<int>& ScratchIndices();

  TextCache& text() { return *_text; }
  SDL_Renderer* renderer() const { return _renderer; }

 private:
  void SetDrawBlend(BlendMode mode);
  /// Moves the shape built in _verts/_indices into the batch.
  void Submit(SDL_Texture* texture, BlendMode mode);
  /// Readies the batch for triangles of `texture` and `mode` (flushing another kind first);
  /// returns the index of the next vertex.
  int Batch(SDL_Texture* texture, BlendMode mode, SDL_Surface* pixels = nullptr);
  /// Adds triangles to the batch, premultiplying colours and mapping built-in textures into the
  /// atlas when the painter blends that way.
  void Append(SDL_Texture* texture, BlendMode mode, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices, SDL_Surface* pixels = nullptr);
  SDL_Texture* Keep(SDL_Surface* surface, bool atlas = false);
  void MakeAtlas();
  static SDL_Surface* MarginedGlow();
  bool Pack(SDL_Surface* image, SDL_FRect& uv);
  void AddVertex(Vec2 p, SDL_Color c, Vec2 uv = {0, 0});
  void AddDisc(Vec2 center, float radius, SDL_Color c);
  void AddBand(Vec2 center, float inner, float outer, SDL_Color cInner, SDL_Color cOuter,
               int segments);
  void AddTriangle(int a, int b, int c);
  void AddQuad(int a, int b, int c, int d);

  SDL_Renderer* _renderer;
  int _width, _height;
  std::unique_ptr<TextCache> _text;
  std::unordered_map<uint64_t, SDL_Texture*> _spriteTextures;
  SDL_Texture* _builtin[2] = {nullptr, nullptr};
  std::vector<SDL_Vertex> _verts, _scratchVerts;  // one shape; the caller's scratch
  std::vector<int> _indices, _scratchIndices;
  std::vector<SDL_Vertex> _batchVerts;
  std::vector<int> _batchIndices;
  SDL_Texture* _batchTexture = nullptr;
  BlendMode _batchMode = BlendMode::Alpha;
  SDL_Surface* _batchPixels = nullptr;     // headless: the batch texture's premultiplied pixels
  SDL_Surface* _batchOwnPixels = nullptr;  // the pixels the batch was handed, if any
  // Headless: the rasteriser and, for each texture, the pixels it was made from (owned).
  std::unique_ptr<SurfaceRasterizer> _raster;
  std::unordered_map<SDL_Texture*, SDL_Surface*> _pixelsOf;
  // Premultiplied colours under one blend (ONE, ONE_MINUS_SRC_ALPHA): additive light is alpha 0,
  // so alpha and additive triangles share batches. The window draws plain colours and the
  // built-in dots from one atlas texture (regions: glow, disc, white texel).
  static constexpr int ATLAS_WHITE = 2;
  bool _premultiplied = false;
  SDL_BlendMode _premultipliedBlend = SDL_BLENDMODE_BLEND;
  static constexpr int ATLAS_SIZE = 1024;
  static constexpr int MAX_PACKED = 256;  // larger sprites keep a texture of their own
  SDL_Texture* _atlas = nullptr;
  SDL_Surface* _atlasPixels = nullptr;
  SDL_FRect _atlasRegions[3] = {};
  std::unordered_map<SDL_Texture*, SDL_FRect> _atlasOf;  // sprite textures packed in the atlas
  std::pair<SDL_Texture*, SDL_FRect> _lastPacked{nullptr, {}};
  int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
  bool _sdlDrew = false;  // SDL may hold queued drawing the rasteriser must not overtake
  int _drawCalls = 0;
  bool _clipped = false;    // a clip is set (_clip, or nothing at all when _clipEmpty)
  bool _clipEmpty = false;  // SDL treats an empty clip as none; we draw nothing instead
  SDL_Rect _clip{0, 0, 0, 0};
  float _origin = 0;  // see SetOrigin
};

/// Clamped 8-bit form of a colour (values above 1 saturate).
SDL_Color ToSdlColor(Color c);

/// Appends one spot of the built-in glow texture centred on `centre`, the texture spanning
/// `radius` pixels each way (x, y), to triangles of that texture. A small spot is one triangle
/// around the part of the texture that shows: a software rasteriser pays more for a triangle's
/// set-up than for the few pixels the triangle adds. A large one is the square reaching `reach`
/// of the radius (the texture is clear past 0.93), as two triangles.
void AppendGlowSpot(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, Vec2 centre,
                    Vec2 radius, SDL_Color c, float reach = 1);
