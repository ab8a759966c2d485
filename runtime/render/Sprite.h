// Sprite: a picture loaded from a PNG under assets/ ("Sprites/Ship" is assets/Sprites/Ship.png),
// or a region of one, with a pivot. Sprites hold their pixels on the CPU; each renderer makes its
// own texture from them on first draw, so a sprite outlives any window or headless surface.
//
// Sprites::Load caches by file for the life of the program: pointers stay valid (templates and
// UI images keep them) until Sprites::Clear(), which only tests call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Fields.h"
#include "runtime/core/Math.h"
#include "runtime/render/Painter.h"

struct SDL_Surface;

class Sprite {
 public:
  /// Takes ownership of `pixels` (any SDL format; converted to 32-bit ARGB). Null when the
  /// surface is null or cannot be converted.
  static std::unique_ptr<Sprite> FromSurface(std::string path, SDL_Surface* pixels);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  /// Asset path it was loaded from ("Sprites/Ship"), or the name it was made with.
  const std::string& path() const { return _path; }
  /// Size of the sprite's region in pixels.
  int width() const { return static_cast<int>(region.w); }
  int height() const { return static_cast<int>(region.h); }
  /// Width over height.
  float aspect() const { return region.h > 0 ? region.w / region.h : 1.0f; }
  /// Process-unique number; renderers key their textures by it.
  uint64_t id() const { return _id; }
  /// The whole image, 32-bit ARGB (runtime/render only).
  SDL_Surface* surface() const { return _surface; }
  int imageWidth() const;
  int imageHeight() const;

  /// The part of the image drawn, in image pixels (the whole image by default).
  Rect region;
  /// Point of the region that sits on the object's position, 0..1 from the top-left
  /// (the centre by default).
  Vec2 pivot{0.5f, 0.5f};

 private:
  Sprite() = default;
  std::string _path;
  SDL_Surface* _surface = nullptr;
  uint64_t _id = 0;
};

class Sprites {
 public:
  /// The sprite at asset path `path` ("Sprites/Ship", a leading "@" is ignored), loaded from
  /// <assets root>/<path>.png on first use. Null for a missing or unreadable file, with one
  /// warning per path.
  static const Sprite* Load(std::string_view path);
  /// Adds a sprite made in code under `path`, replacing none: returns the existing one if the
  /// path is taken.
  static const Sprite* Add(std::string path, std::unique_ptr<Sprite> sprite);
  /// Drops every sprite (tests only: pointers handed out become invalid).
  static void Clear();
};

/// Sprite fields in templates: "@Sprites/Ship" or "Sprites/Ship"; null for JSON null. A file that
/// is missing or not a readable PNG stops loading (AssetError) with the field's path.
template <>
struct FieldTraits<const Sprite*> : ValueFieldTraits<const Sprite*> {
  static void Load(const Json& j, const Sprite*& v, LoadContext& ctx);
};
