#include "runtime/render/TextCache.h"

#include "runtime/render/SurfaceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "runtime/core/Fields.h"
#include "runtime/core/Log.h"

namespace fs = std::filesystem;

namespace {

const char* const MAIN_FONT = "DejaVuSans.ttf";
const char* const SYSTEM_MAIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const FALLBACK_FONT = "wqy-microhei.ttc";
const char* const SYSTEM_FALLBACK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Font files are read once per process; every renderer opens its sizes from these bytes.
const std::vector<uint8_t>* FileBytes(const fs::path& file) {
  static std::map<std::string, std::unique_ptr<std::vector<uint8_t>>> files;
  auto it = files.find(file.string());
  if (it != files.end()) return it->second.get();
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  // One read of the whole file: the fallback font is 5 MB, and reading it through a stream
  // iterator a byte at a time was a large part of start-up.
  const std::streamoff size = in.tellg();
  if (size <= 0) return nullptr;
  auto bytes = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
  return files.emplace(file.string(), std::move(bytes)).first->second.get();
}

fs::path FirstExisting(std::initializer_list<fs::path> candidates) {
  std::error_code ec;
  for (const fs::path& p : candidates)
    if (fs::is_regular_file(p, ec)) return p;
  return {};
}

// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

uint64_t HashOf(std::string_view text, int size) {
  // The size is mixed in as a step of its own: xored into the same byte as a one-character text
  // it made "1" at 24 pixels and "0" at 25 the same key, which then took each other's slot.
  uint64_t h = (1469598103934665603ull ^ static_cast<uint64_t>(size)) * 1099511628211ull;
  for (char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Characters every line slot has room for from the start.
constexpr size_t ENTRY_TEXT = 48;

int PixelSize(float size) {
  return std::clamp(static_cast<int>(std::lround(size)), TextCache::MIN_SIZE, TextCache::MAX_SIZE);
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const fs::path& assetsRoot) : _renderer(renderer) {
  _entries.resize(CAPACITY);
  // Room for a long label in every slot, so a new line rarely grows its slot's text.
  for (Entry& e : _entries) e.text.reserve(ENTRY_TEXT);
  _scratch.reserve(256);
  if (TTF_Init() != 0) {
    Log::Error(std::string("text: the font library would not start: ") + TTF_GetError());
    return;
  }
  _ttf = true;
  fs::path fonts = assetsRoot / "Fonts";
  fs::path main = FirstExisting({fonts / MAIN_FONT, SYSTEM_MAIN_FONT});
  // Every label and button needs the main font: a damaged one stops the program like any
  // malformed asset.
  if (main.empty() || !OpenFace(0, main, 0)) {
    TTF_Quit();
    _ttf = false;
    throw AssetError(main.empty()
                         ? (fonts / MAIN_FONT).string() + ": missing (and no system copy at " +
                               SYSTEM_MAIN_FONT + ")"
                         : main.string() + ": cannot be read as a font (" + TTF_GetError() + ")");
  }
  fs::path cjk = FirstExisting({fonts / FALLBACK_FONT, SYSTEM_FALLBACK_FONT});
  if (cjk.empty() || !OpenFace(1, cjk, 0)) {
    static bool logged = false;
    if (!logged)
      Log::Warning(std::string("text: no CJK fallback font (") + SYSTEM_FALLBACK_FONT +
                   "); Chinese text will show as boxes");
    logged = true;
  }
}

TextCache::~TextCache() {
  for (Entry& e : _entries) {
    if (e.line.texture) SDL_DestroyTexture(e.line.texture);
    SDL_FreeSurface(e.line.pixels);
  }
  for (Face& f : _faces) {
    for (auto& [size, font] : f.sizes) TTF_CloseFont(font);
    f.sizes.clear();
  }
  if (_ttf) TTF_Quit();
}

bool TextCache::OpenFace(int faceIndex, const fs::path& file, int index) {
  Face& face = _faces[faceIndex];
  face.bytes = FileBytes(file);
  face.index = index;
  if (!face.bytes || !(face.probe = FontOf(faceIndex, 32))) {
    if (faceIndex != 0)
      Log::Warning("text: cannot open font " + file.string() + ": " + TTF_GetError());
    face.bytes = nullptr;
    return false;
  }
  return true;
}

TTF_Font* TextCache::FontOf(int faceIndex, int size) {
  Face& face = _faces[faceIndex];
  if (!face.bytes) return nullptr;
  if (auto it = face.sizes.find(size); it != face.sizes.end()) return it->second;
  SDL_RWops* rw = SDL_RWFromConstMem(face.bytes->data(), static_cast<int>(face.bytes->size()));
  TTF_Font* font = rw ? TTF_OpenFontIndexRW(rw, 1, size, face.index) : nullptr;
  if (!font) return nullptr;
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  face.sizes.emplace(size, font);
  return font;
}

int TextCache::SplitRuns(std::string_view utf8, Runs& runs) const {
  int count = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t begin = i;
    uint32_t cp = NextCodePoint(utf8, i);
    // Ask the fallback only for what the main font lacks; ASCII is always the main font's.
    int face = 0;
    if (cp >= 0x80 && _faces[1].probe &&
        !(_faces[0].probe && TTF_GlyphIsProvided32(_faces[0].probe, cp)) &&
        TTF_GlyphIsProvided32(_faces[1].probe, cp))
      face = 1;
    if (!_faces[0].probe) face = _faces[1].probe ? 1 : 0;
    if (count > 0 && (runs[count - 1].face == face || count == MAX_RUNS)) {
      runs[count - 1].end = i;
    } else {
      runs[count++] = {face, begin, i};
    }
  }
  return count;
}

const char* TextCache::Terminated(std::string_view text) {
  _scratch.assign(text.data(), text.size());
  return _scratch.c_str();
}

TextCache::Index::Index() : _slots(SLOTS) {}

int TextCache::Index::Find(uint64_t key) const {
  for (uint32_t i = Home(key);; i = (i + 1) & (SLOTS - 1)) {
    const Slot& s = _slots[i];
    if (s.entry == EMPTY) return -1;
    if (s.key == key) return s.entry;
  }
}

void TextCache::Index::Insert(uint64_t key, int entry) {
  uint32_t i = Home(key);
  while (_slots[i].entry != EMPTY && _slots[i].key != key) i = (i + 1) & (SLOTS - 1);
  _slots[i] = {key, entry};
}

void TextCache::Index::Erase(uint64_t key) {
  uint32_t i = Home(key);
  while (_slots[i].key != key || _slots[i].entry == EMPTY) {
    if (_slots[i].entry == EMPTY) return;
    i = (i + 1) & (SLOTS - 1);
  }
  // Move later keys of the probe run back into the hole, so no lookup stops short of them.
  for (uint32_t j = (i + 1) & (SLOTS - 1);; j = (j + 1) & (SLOTS - 1)) {
    if (_slots[j].entry == EMPTY) break;
    const uint32_t home = Home(_slots[j].key);
    // The key at j may fill the hole at i unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    _slots[i] = _slots[j];
    i = j;
  }
  _slots[i] = {};
}

TextCache::Entry& TextCache::Slot(std::string_view utf8, int size, bool& hit) {
  uint64_t key = HashOf(utf8, size);
  ++_clock;
  const int found = _index.Find(key);
  if (found >= 0) {
    Entry& e = _entries[found];
    if (e.size == size && e.text == utf8) {
      hit = true;
      e.lastUse = _clock;
      return e;
    }
  }
  // Miss: take the key's old slot (a hash collision) or the least recently used one.
  int slot = 0;
  if (found >= 0) {
    slot = found;
  } else {
    for (int k = 1; k < CAPACITY; ++k)
      if (_entries[k].lastUse < _entries[slot].lastUse) slot = k;
  }
  Entry& e = _entries[slot];
  if (e.lastUse != 0) _index.Erase(e.key);
  if (e.line.texture) SDL_DestroyTexture(e.line.texture);
  SDL_FreeSurface(e.line.pixels);
  e.line = {};
  e.measured = false;
  e.key = key;
  e.text.assign(utf8.data(), utf8.size());
  e.size = size;
  e.lastUse = _clock;
  _index.Insert(key, slot);
  hit = false;
  return e;
}

void TextCache::RenderInto(Entry& e, std::string_view utf8) {
  e.measured = true;
  Runs runs;
  int n = SplitRuns(utf8, runs);
  SDL_Surface* line = RenderRuns(e, utf8, runs, n);
  if (!line) return;
  if (!_keepPixels) {
    e.line.texture = SDL_CreateTextureFromSurface(_renderer, line);
    SDL_FreeSurface(line);
    if (!e.line.texture) return;
    SDL_SetTextureBlendMode(e.line.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.line.texture, SDL_ScaleModeLinear);
  } else {
    SurfaceRasterizer::Premultiply(line);
    e.line.pixels = line;
  }
  ++_renders;
}

// Renders the runs and joins them on the line's baseline; sets the line's size (also when
// nothing can be drawn: null then). Each run is shaped once, for its pixels, which are as wide as
// the font library measures the run.
SDL_Surface* TextCache::RenderRuns(Entry& e, std::string_view utf8, const Runs& runs, int n) {
  std::array<SDL_Surface*, MAX_RUNS> rendered{};
  int width = 0, ascent = 0, descent = 0;
  for (int r = 0; r < n; ++r) {
    TTF_Font* font = FontOf(runs[r].face, e.size);
    if (!font) continue;
    const char* text = Terminated(utf8.substr(runs[r].begin, runs[r].end - runs[r].begin));
    rendered[r] = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    int w = 0, h = 0;
    if (rendered[r])
      w = rendered[r]->w;
    else
      TTF_SizeUTF8(font, text, &w, &h);
    width += w;
    ascent = std::max(ascent, TTF_FontAscent(font));
    descent = std::min(descent, TTF_FontDescent(font));
  }
  TTF_Font* main = FontOf(0, e.size);
  if (main) {
    ascent = std::max(ascent, TTF_FontAscent(main));
    descent = std::min(descent, TTF_FontDescent(main));
  }
  e.line.width = width;
  e.line.height = ascent - descent;
  auto freeRuns = [&]() {
    for (int r = 0; r < n; ++r) SDL_FreeSurface(rendered[r]);
  };
  if (width <= 0 || e.line.height <= 0) {
    freeRuns();
    return nullptr;
  }
  // One run the line's size on its baseline is the line already (its background is the same
  // clear white).
  if (n == 1 && rendered[0] && rendered[0]->h == e.line.height &&
      TTF_FontAscent(FontOf(runs[0].face, e.size)) == ascent)
    return rendered[0];

  SDL_Surface* line =
      SDL_CreateRGBSurfaceWithFormat(0, e.line.width, e.line.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (line) SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, 255, 255, 255, 0));
  int x = 0;
  for (int r = 0; r < n && line; ++r) {
    SDL_Surface* run = rendered[r];
    if (!run) continue;
    TTF_Font* font = FontOf(runs[r].face, e.size);
    // Copy, not blend: blending onto the clear line would darken the glyphs' soft edges.
    SDL_SetSurfaceBlendMode(run, SDL_BLENDMODE_NONE);
    SDL_Rect dst{x, ascent - TTF_FontAscent(font), run->w, run->h};
    SDL_BlitSurface(run, nullptr, line, &dst);
    x += run->w;
  }
  freeRuns();
  return line;
}

const TextCache::Line* TextCache::Get(std::string_view utf8, float size) {
  if (utf8.empty() || (!_faces[0].probe && !_faces[1].probe)) return nullptr;
  bool hit = false;
  Entry& e = Slot(utf8, PixelSize(size), hit);
  if (!e.measured) RenderInto(e, utf8);
  return e.line.texture || e.line.pixels ? &e.line : nullptr;
}

Vec2 TextCache::Measure(std::string_view utf8, float size) {
  int px = PixelSize(size);
  if (!_faces[0].probe && !_faces[1].probe) {
    // No font: a rough box so layouts still have something to work with.
    return {0.55f * static_cast<float>(px * utf8.size()), 1.17f * static_cast<float>(px)};
  }
  if (utf8.empty()) {
    TTF_Font* f = FontOf(_faces[0].probe ? 0 : 1, px);
    return {0.0f, f ? static_cast<float>(TTF_FontHeight(f)) : 1.17f * static_cast<float>(px)};
  }
  bool hit = false;
  Entry& e = Slot(utf8, px, hit);
  // A text is measured to be drawn: making its line now measures it without shaping it twice.
  if (!e.measured) RenderInto(e, utf8);
  return {static_cast<float>(e.line.width), static_cast<float>(e.line.height)};
}
