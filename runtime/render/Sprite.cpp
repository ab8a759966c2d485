/*
 * Turns PNG files and surfaces made in code into sprites, and owns those it hands out as bare
 * pointers until the cache is cleared. A request goes through LoadSprite, which looks among the
 * names added in code, then among the files already read, and only then at the disk. Direct loads
 * and template fields share this path but differ in how a failure is told: one logs a single
 * warning per file, the other passes the reason to the load context.
 */
#include "runtime/render/Sprite.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"

namespace {

// The maps own the sprites through unique_ptr, so a sprite's address holds while the map around it
// grows. std::less<> lets a string_view be looked up without building a string first.
struct SpriteCache {
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> byFile;  // loaded from disk
  std::map<std::string, std::unique_ptr<Sprite>, std::less<>> byName;  // made in code
  // Holds file paths, not asset paths, and gains an entry only when a failure is logged.
  std::set<std::string, std::less<>> warned;
};
SpriteCache& Cache() {
  static SpriteCache cache;
  return cache;
}

// Starts at 1, so the member's default of 0 never matches a sprite built by FromSurface. Clearing
// the cache does not reset it, which keeps an old texture key from fitting a new sprite.
std::atomic<uint64_t> g_nextId{1};

// PNG only: other formats under a .png name are as broken as a truncated file.
SDL_Surface* LoadPng(const std::string& file) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* pixels = IMG_LoadPNG_RW(rw);
  // IMG_LoadPNG_RW leaves the stream open, so it is closed here whether decoding worked or not.
  SDL_RWclose(rw);
  return pixels;
}

std::string_view StripAt(std::string_view path) {
  return !path.empty() && path[0] == '@' ? path.substr(1) : path;
}

// The one warning for a missing file names `where` it was asked for, when known; with `why`, the
// caller reports the failure itself and nothing is logged.
const Sprite* LoadSprite(std::string_view path, std::string_view where, std::string* why = nullptr);

}  // namespace

std::unique_ptr<Sprite> Sprite::FromSurface(std::string path, SDL_Surface* pixels) {
  if (!pixels) return nullptr;
  SDL_Surface* argb = pixels->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? pixels
                          : SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
  // A conversion yields a separate surface, so the one passed in is released here, also when the
  // conversion failed and argb is null.
  if (argb != pixels) SDL_FreeSurface(pixels);
  if (!argb) return nullptr;
  std::unique_ptr<Sprite> s(new Sprite());
  s->_path = std::move(path);
  s->_surface = argb;
  s->_id = g_nextId++;
  s->region = {0, 0, static_cast<float>(argb->w), static_cast<float>(argb->h)};
  return s;
}

Sprite::~Sprite() {
  if (_surface) SDL_FreeSurface(_surface);
}

int Sprite::imageWidth() const {
  return _surface ? _surface->w : 0;
}
int Sprite::imageHeight() const {
  return _surface ? _surface->h : 0;
}

const Sprite* Sprites::Load(std::string_view path) {
  return LoadSprite(path, {});
}

namespace {
const Sprite* LoadSprite(std::string_view path, std::string_view where, std::string* why) {
  path = StripAt(path);
  SpriteCache& c = Cache();
  // Names come before files: a sprite added in code hides a PNG of the same path and needs no file
  // at all.
  if (auto it = c.byName.find(path); it != c.byName.end()) return it->second.get();
  // Keyed by file, so a test that points the assets folder elsewhere gets that folder's image.
  std::string file = Assets::FileOf(path, ".png").string();
  if (auto it = c.byFile.find(file); it != c.byFile.end()) return it->second.get();
  // A file that was already warned about is not tried again until Clear, even if it has appeared
  // since. A caller that passes `why` does try again, because it needs a reason to report.
  if (!why && c.warned.count(file)) return nullptr;

  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(file, ec);
  SDL_Surface* pixels = regular ? LoadPng(file) : nullptr;
  std::unique_ptr<Sprite> sprite = Sprite::FromSurface(std::string(path), pixels);
  if (!sprite) {
    // FromSurface has already freed `pixels` by now, so the pointer may only be tested for null
    // here, never read through.
    std::string reason = !std::filesystem::exists(file, ec) ? "no such file"
                         : !regular                         ? "not a regular file"
                         : pixels
                             ? "unsupported pixel format"
                             : "not a readable PNG image (" + std::string(IMG_GetError()) + ")";
    if (why) {
      *why = reason;
      return nullptr;
    }
    std::string prefix = where.empty() ? "sprites: " : std::string(where) + ": ";
    Log::Warning(prefix + "cannot load sprite \"" + std::string(path) + "\" from " + file + ": " +
                 reason + "; drawing nothing");
    c.warned.insert(file);
    return nullptr;
  }
  // Taken before the move below empties `sprite`.
  const Sprite* raw = sprite.get();
  c.byFile.emplace(std::move(file), std::move(sprite));
  return raw;
}
}  // namespace

const Sprite* Sprites::Add(std::string path, std::unique_ptr<Sprite> sprite) {
  SpriteCache& c = Cache();
  // When the path is taken, the sprite passed in is destroyed on return and the caller gets the
  // earlier one.
  if (auto it = c.byName.find(path); it != c.byName.end()) return it->second.get();
  if (!sprite) return nullptr;
  const Sprite* raw = sprite.get();
  c.byName.emplace(std::move(path), std::move(sprite));
  return raw;
}

void Sprites::Clear() {
  SpriteCache& c = Cache();
  c.byFile.clear();
  c.byName.clear();
  c.warned.clear();
}

void FieldTraits<const Sprite*>::Load(const Json& j, const Sprite*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  // The string reference taken below needs a string value, so other JSON types are turned away
  // first.
  if (!j.is_string()) ctx.Fail("a sprite path such as \"@Sprites/Ship\"", j);
  std::string path(StripAt(j.get_ref<const std::string&>()));
  std::string why;
  v = LoadSprite(path, ctx.file() + ": at " + ctx.Path(), &why);
  if (!v)
    ctx.Fail("a sprite that loads (" + Assets::FileOf(path, ".png").string() + ": " + why + ")");
}
