// TextCache: fonts and rendered lines of text. The main font (DejaVu Sans) draws what it can;
// characters it lacks (Chinese, for example) come from the CJK fallback font, so a line is split
// into runs per font and the runs are joined on a common baseline. Lines are rendered once in
// white, kept as textures (or, for a painter that rasterises itself, as premultiplied pixels) and
// tinted when drawn; the least recently used line goes when the cache is full, so steady frames
// render and allocate nothing. A new line is shaped once: it is measured from its rendered runs.
// Runtime-internal: needs SDL.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"

class TextCache {
 public:
  /// Lines kept at once: enough for a popping panel's labels at each size a moving text is made
  /// at (see Text), so its next opening finds them.
  static constexpr int CAPACITY = 1024;
  /// Font sizes are whole pixels in this range.
  static constexpr int MIN_SIZE = 4;
  static constexpr int MAX_SIZE = 512;

  /// Finds the fonts under `assetsRoot`/Fonts, else in the system's font folders. Throws
  /// AssetError naming the file when the main font is missing or cannot be opened.
  TextCache(SDL_Renderer* renderer, const std::filesystem::path& assetsRoot);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// A rendered line: white text on transparent, `width` × `height` pixels.
  struct Line {
    /// The line as a texture of the renderer; null when KeepPixels() asked for pixels instead.
    SDL_Texture* texture = nullptr;
    /// The line's pixels premultiplied by alpha, when KeepPixels() asked for them.
    SDL_Surface* pixels = nullptr;
    int width = 0;
    int height = 0;
  };
  /// The line for `utf8` at `size` pixels, rendered on first use; null for empty text or when no
  /// font could be opened.
  const Line* Get(std::string_view utf8, float size);
  /// Size in pixels of the line (width, line height), without rendering it.
  Vec2 Measure(std::string_view utf8, float size);

  /// True when the CJK fallback font was found.
  bool hasFallback() const { return _faces[1].bytes != nullptr; }
  /// Lines rendered so far (misses); steady frames leave it unchanged.
  int renders() const { return _renders; }
  /// Keeps each line's pixels instead of a texture, for a painter that rasterises itself.
  void KeepPixels(bool on) { _keepPixels = on; }

 private:
  // One font file and its opened sizes.
  struct Face {
    const std::vector<uint8_t>* bytes = nullptr;  // file contents, shared process-wide
    int index = 0;                                // face inside a collection (.ttc)
    std::map<int, TTF_Font*> sizes;
    TTF_Font* probe = nullptr;  // any size: glyph coverage is the same at every size
  };
  struct Entry {
    uint64_t key = 0;
    std::string text;
    int size = 0;
    Line line;
    bool measured = false;  // rendered (or tried): the line's size is known
    uint64_t lastUse = 0;
  };
  // Key → entry, open addressing in a fixed table: a new line re-keys a slot instead of taking
  // a node from the heap.
  class Index {
   public:
    Index();
    /// The entry of `key`, or -1.
    int Find(uint64_t key) const;
    void Insert(uint64_t key, int entry);
    void Erase(uint64_t key);

   private:
    static constexpr uint32_t SLOTS = 4 * CAPACITY;  // a power of two, at most a quarter full
    static constexpr int EMPTY = -1;
    struct Slot {
      uint64_t key = 0;
      int entry = EMPTY;
    };
    static uint32_t Home(uint64_t key) {
      return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (SLOTS - 1);
    }
    std::vector<Slot> _slots;
  };
  struct Run {
    int face;
    size_t begin, end;  // byte range
  };
  static constexpr int MAX_RUNS = 64;
  using Runs = std::array<Run, MAX_RUNS>;

  bool OpenFace(int faceIndex, const std::filesystem::path& file, int index);
  TTF_Font* FontOf(int face, int size);
  int SplitRuns(std::string_view utf8, Runs& runs) const;
  Entry& Slot(std::string_view utf8, int size, bool& hit);
  void RenderInto(Entry& e, std::string_view utf8);
  SDL_Surface* RenderRuns(Entry& e, std::string_view utf8, const Runs& runs, int count);
  const char* Terminated(std::string_view text);

  SDL_Renderer* _renderer;
  std::array<Face, 2> _faces;  // main, fallback
  std::vector<Entry> _entries;
  Index _index;
  std::string _scratch;
  uint64_t _clock = 0;
  int _renders = 0;
  bool _ttf = false;
  bool _keepPixels = false;
};
