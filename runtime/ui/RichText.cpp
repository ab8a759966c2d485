#include "runtime/ui/RichText.h"

#include <algorithm>
#include <cctype>

namespace {

struct NamedColor {
  const char* name;
  unsigned rgb;
};
// The names rich text commonly accepts, with their usual values.
constexpr NamedColor NAMED_COLORS[] = {
    {"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color FromBytes(unsigned r, unsigned g, unsigned b, unsigned a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// What one '<' starts: an opening colour tag, a closing one, or plain text.
enum class TagKind { None, Open, Close };

// Reads the tag at `text[at]` (which is '<'); on success sets `length` and, for an opening
// tag, `color`.
TagKind ReadTag(std::string_view text, size_t at, size_t& length, Color& color) {
  size_t end = text.find('>', at);
  if (end == std::string_view::npos) return TagKind::None;
  std::string_view body = text.substr(at + 1, end - at - 1);
  length = end - at + 1;
  if (EqualsIgnoreCase(body, "/color")) return TagKind::Close;
  constexpr std::string_view OPEN = "color=";
  if (body.size() <= OPEN.size() || !EqualsIgnoreCase(body.substr(0, OPEN.size()), OPEN))
    return TagKind::None;
  std::string_view value = body.substr(OPEN.size());
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return RichText::ParseColor(value, color) ? TagKind::Open : TagKind::None;
}

}  // namespace

bool RichText::ParseColor(std::string_view value, Color& out) {
  if (!value.empty() && value.front() == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
      int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes[i / 2] = static_cast<unsigned>(hi * 16 + lo);
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
  }
  for (const NamedColor& c : NAMED_COLORS) {
    if (EqualsIgnoreCase(value, c.name)) {
      out = FromBytes((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF, 255);
      return true;
    }
  }
  return false;
}

std::vector<RichTextLine> RichText::Parse(std::string_view source, bool tags) {
  std::vector<RichTextLine> lines;
  ParseInto(source, tags, lines);
  return lines;
}

namespace {

// The colours of the open tags, innermost last: a few inline, deeper nesting on the heap.
class ColorStack {
 public:
  bool empty() const { return _depth == 0; }
  Color back() const { return _depth <= INLINE ? _inline[_depth - 1] : _deeper.back(); }
  void push(Color c) {
    if (_depth < INLINE)
      _inline[_depth] = c;
    else
      _deeper.push_back(c);
    ++_depth;
  }
  void pop() {
    if (_depth > INLINE) _deeper.pop_back();
    --_depth;
  }

 private:
  static constexpr size_t INLINE = 16;
  Color _inline[INLINE];
  std::vector<Color> _deeper;
  size_t _depth = 0;
};

}  // namespace

void RichText::ParseInto(std::string_view source, bool tags, std::vector<RichTextLine>& lines) {
  // Lines and runs already there are written over, so a text that keeps its shape (a counter's
  // new number) keeps their storage.
  size_t line = 0, run = 0;
  if (lines.empty()) lines.emplace_back();
  ColorStack open;
  size_t pending = 0;  // where the run in progress starts: runs are stretches of the source

  // Ends the run in progress (up to `at`), in the colour in force while it was written.
  auto flush = [&](size_t at) {
    if (at == pending) return;
    std::vector<RichTextRun>& runs = lines[line].runs;
    if (run == runs.size()) runs.emplace_back();
    RichTextRun& r = runs[run++];
    r.text.assign(source.substr(pending, at - pending));
    r.hasColor = !open.empty();
    r.color = r.hasColor ? open.back() : Color{};
  };
  auto endLine = [&]() { lines[line].runs.resize(run); };

  for (size_t i = 0; i < source.size();) {
    char c = source[i];
    if (c == '\n') {
      flush(i);
      endLine();
      if (++line == lines.size()) lines.emplace_back();
      run = 0;
      pending = ++i;
      continue;
    }
    if (c == '<' && tags) {
      size_t length = 0;
      Color color;
      TagKind kind = ReadTag(source, i, length, color);
      if (kind == TagKind::Open) {
        flush(i);
        open.push(color);
        pending = i += length;
        continue;
      }
      if (kind == TagKind::Close && !open.empty()) {
        flush(i);
        open.pop();
        pending = i += length;
        continue;
      }
    }
    ++i;
  }
  flush(source.size());
  endLine();
  lines.resize(line + 1);
}

std::string RichText::Strip(std::string_view source) {
  std::string out;
  StripInto(source, out);
  return out;
}

void RichText::StripInto(std::string_view source, std::string& out) {
  // The same reading as Parse, keeping only the characters: a colour tag is dropped where Parse
  // would start or end a run with it, and every other character (line breaks included) stays.
  out.clear();
  size_t open = 0;
  for (size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '<') {
      size_t length = 0;
      Color color;
      const TagKind kind = ReadTag(source, i, length, color);
      if (kind == TagKind::Open || (kind == TagKind::Close && open > 0)) {
        open = kind == TagKind::Open ? open + 1 : open - 1;
        i += length;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
}
