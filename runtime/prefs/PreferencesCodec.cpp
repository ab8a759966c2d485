#include "runtime/prefs/PreferencesCodec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "runtime/core/CharConv.h"

namespace PreferencesCodec {
namespace {

using nlohmann::json;

// An entry is an object holding one number or string; anything deeper is not ours.
constexpr int MAX_ENTRY_DEPTH = 2;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// ---- Writing ----------------------------------------------------------------------------------

// Quoted JSON text; invalid UTF-8 becomes U+FFFD rather than failing the whole save.
std::string Quoted(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Rounds a finite double to float without leaving the float range (where a plain cast is
// undefined); false when it would round to infinity.
bool NarrowToFloat(double d, float* out) {
  constexpr double MAX = std::numeric_limits<float>::max();
  constexpr double ROUNDS_TO_INFINITY = 0x1.ffffffp+127;  // MAX plus half its last step
  if (!(std::fabs(d) < ROUNDS_TO_INFINITY)) return false;
  *out = static_cast<float>(std::clamp(d, -MAX, MAX));
  return true;
}

// The shortest text that reads back (as JSON parsers read numbers: to double) as exactly `value`.
std::string FloatText(float value) {
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  char buffer[64];
  char* end = charconv::ToChars(buffer, buffer + sizeof buffer, value).ptr;
  double back = 0;
  float narrowed = 0;
  charconv::FromChars(buffer, end, back);
  if (!NarrowToFloat(back, &narrowed) ||
      charconv::BitCast<uint32_t>(narrowed) != charconv::BitCast<uint32_t>(value)) {
    // Rounding through double would land on a neighbour: write the exact double instead.
    end = charconv::ToChars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
  }
  std::string text(buffer, end);
  // Keep a fraction or exponent so the number reads as a float (and -0 keeps its sign).
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string ValueText(const Value& value) {
  if (const int* i = std::get_if<int>(&value)) return "{\"int\": " + std::to_string(*i) + "}";
  if (const float* f = std::get_if<float>(&value)) return "{\"float\": " + FloatText(*f) + "}";
  return "{\"string\": " + Quoted(std::get<std::string>(value)) + "}";
}

// ---- Reading entries --------------------------------------------------------------------------

bool DecodeFloat(const json& j, float* out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "nan")
      *out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf")
      *out = std::numeric_limits<float>::infinity();
    else if (s == "-inf")
      *out = -std::numeric_limits<float>::infinity();
    else
      return false;
    return true;
  }
  if (!j.is_number()) return false;
  return NarrowToFloat(j.get<double>(), out);
}

// One entry: an object with exactly one member naming its kind. Returns what is wrong, or "".
std::string DecodeValue(const json& j, Value* out) {
  const char* shape = R"(not {"int": n}, {"float": x} or {"string": "text"})";
  if (!j.is_object() || j.size() != 1) return shape;
  auto member = j.begin();
  const std::string& kind = member.key();
  const json& v = member.value();
  if (kind == "int") {
    if (!v.is_number_integer()) return "an int that is not an integer";
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
      return "an int outside the 32-bit range";
    }
    *out = static_cast<int>(v.get<int64_t>());
    return "";
  }
  if (kind == "float") {
    float f = 0;
    if (!DecodeFloat(v, &f)) return "a float outside the float range, or not a number";
    *out = f;
    return "";
  }
  if (kind == "string" && v.is_string()) {
    *out = v.get<std::string>();
    return "";
  }
  return shape;
}

// ---- Scanning the file's shape ----------------------------------------------------------------

// Walks the text without building values; containers are skipped by counting brackets, so
// nothing here recurses however deep the input.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : _t(text) {}

  size_t pos() const { return _p; }
  bool AtEnd() {
    SkipSpace();
    return _p >= _t.size();
  }
  bool Take(char c) {
    SkipSpace();
    if (_p < _t.size() && _t[_p] == c) {
      ++_p;
      return true;
    }
    return false;
  }
  /// A JSON string here, quotes included; false when there is none or it does not end.
  bool String(std::string_view* out) {
    SkipSpace();
    if (_p >= _t.size() || _t[_p] != '"') return false;
    size_t end = StringEnd(_p);
    if (end == std::string_view::npos) return false;
    *out = _t.substr(_p, end - _p);
    _p = end;
    return true;
  }
  /// One value here, whatever it holds, and its nesting depth; false when it does not end.
  bool Value(std::string_view* out, int* depth) {
    SkipSpace();
    size_t start = _p, i = _p;
    *depth = 0;
    if (i < _t.size() && _t[i] == '"') return String(out);
    if (i < _t.size() && (_t[i] == '[' || _t[i] == '{')) {
      int level = 0;
      for (; i < _t.size(); ++i) {
        char c = _t[i];
        if (c == '"') {
          i = StringEnd(i);
          if (i == std::string_view::npos) return false;
          --i;
        } else if (c == '[' || c == '{') {
          *depth = std::max(*depth, ++level);
        } else if ((c == ']' || c == '}') && --level == 0) {
          break;
        }
      }
      if (i >= _t.size()) return false;
      _p = i + 1;
    } else {
      while (i < _t.size() && std::string_view(",]} \t\r\n").find(_t[i]) == std::string_view::npos)
        ++i;
      if (i == start) return false;
      _p = i;
    }
    *out = _t.substr(start, _p - start);
    return true;
  }

 private:
  void SkipSpace() {
    while (_p < _t.size() && (_t[_p] == ' ' || _t[_p] == '\t' || _t[_p] == '\r' || _t[_p] == '\n'))
      ++_p;
  }
  // Index just past the string opening at `i`, or npos.
  size_t StringEnd(size_t i) const {
    for (++i; i < _t.size(); ++i) {
      if (_t[i] == '\\')
        ++i;
      else if (_t[i] == '"')
        return i + 1;
    }
    return std::string_view::npos;
  }

  std::string_view _t;
  size_t _p = 0;
};

struct Member {
  std::string_view key, value;
  int depth;
};

// Reads the members of the object at the scanner; returns what is wrong with its shape, or "".
template <class OnMember>
std::string ScanObject(Scanner& s, OnMember&& onMember) {
  auto at = [&](const char* what) { return what + (" at byte " + std::to_string(s.pos())); };
  if (!s.Take('{')) return at("not an object");
  if (s.Take('}')) return "";
  for (;;) {
    Member m{};
    if (!s.String(&m.key)) return at("a key expected");
    if (!s.Take(':')) return at("':' expected");
    if (!s.Value(&m.value, &m.depth)) return at("a value expected (the text may be cut short)");
    onMember(m);
    if (s.Take(',')) continue;
    if (s.Take('}')) return "";
    return at("',' or '}' expected");
  }
}

// A key's text, or nothing when it is not a valid JSON string.
std::optional<std::string> KeyText(std::string_view span) {
  json j = json::parse(span.begin(), span.end(), nullptr, false);
  if (j.is_discarded() || !j.is_string()) return std::nullopt;
  return j.get<std::string>();
}

// The first bytes of `span`, printable, for messages.
std::string Excerpt(std::string_view span) {
  std::string cut(span.substr(0, 40));
  for (char& c : cut)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  return span.size() > 40 ? cut + "..." : cut;
}

// Reads one entry into `values`, or says in `dropped` why it was left out.
void DecodeEntry(const Member& m, Decoded& out) {
  std::optional<std::string> key = KeyText(m.key);
  if (!key) {
    out.dropped.push_back(Excerpt(m.key) + " (the key is not valid text)");
    return;
  }
  std::string why;
  Value value;
  if (m.depth > MAX_ENTRY_DEPTH) {
    why = "nested " + std::to_string(m.depth) + " levels deep";
  } else {
    try {
      why = DecodeValue(json::parse(m.value), &value);
    } catch (const json::out_of_range&) {
      why = "a number a double cannot hold";
    } catch (const json::exception&) {
      why = "not valid JSON (a string that is not UTF-8, for example)";
    }
  }
  if (!why.empty()) {
    out.dropped.push_back(KeyForMessage(*key) + " (" + why + ")");
    out.values.erase(*key);  // an earlier duplicate does not stand in for it
    return;
  }
  // Our own files never repeat a key: a repeated one is damage, said like any other.
  if (!out.values.insert_or_assign(*key, std::move(value)).second)
    out.dropped.push_back(KeyForMessage(*key) + " (given more than once; the last one is kept)");
}

// Checks the format member; false (with the status set) when this code cannot read the file.
bool CheckFormat(std::optional<Member> format, Decoded& out) {
  out.status = Decoded::Status::Damaged;
  if (!format) {
    out.reason = "no format number";
    return false;
  }
  json j = format->depth > 0 ? json() : json::parse(format->value, nullptr, false);
  if (!j.is_number_integer()) {
    out.reason = "the format is not a number (" + Excerpt(format->value) + ")";
    return false;
  }
  const bool unsignedBig = j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX;
  const int64_t n = unsignedBig ? INT64_MAX : j.get<int64_t>();
  if (n > FORMAT) {
    out.status = Decoded::Status::NewerFormat;
    out.reason = "format " + Excerpt(format->value) + ", newer than this game reads";
    return false;
  }
  if (n != FORMAT) {
    out.reason = "unknown format " + std::to_string(n);
    return false;
  }
  out.status = Decoded::Status::Ok;
  return true;
}

}  // namespace

std::string KeyForMessage(std::string_view key) {
  return Quoted(key.size() > 40 ? std::string(key.substr(0, 40)) + "..." : std::string(key));
}

Decoded Decode(std::string_view text) {
  Decoded out;
  out.status = Decoded::Status::Damaged;
  // A byte order mark, as some editors put before UTF-8 text, is no damage.
  if (text.substr(0, UTF8_BOM.size()) == UTF8_BOM) text.remove_prefix(UTF8_BOM.size());
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    out.reason = text.empty() ? "the file is empty" : "the file is blank";
    return out;
  }
  std::optional<Member> format, values;
  Scanner top(text);
  std::string shape = ScanObject(top, [&](const Member& m) {
    std::optional<std::string> key = KeyText(m.key);
    if (key == "format") format = m;
    if (key == "values") values = m;
  });
  if (shape.empty() && !top.AtEnd())
    shape = "text after the end, at byte " + std::to_string(top.pos());
  if (!shape.empty()) {
    out.reason = "not a preferences file: " + shape;
    return out;
  }
  if (!CheckFormat(format, out)) return out;
  out.status = Decoded::Status::Damaged;
  if (!values || values->value.empty() || values->value.front() != '{') {
    out.reason = "no \"values\" object";
    return out;
  }
  Scanner inner(values->value);
  shape = ScanObject(inner, [&](const Member& m) { DecodeEntry(m, out); });
  if (!shape.empty()) {
    out.values.clear();
    out.dropped.clear();
    out.reason = "the \"values\" object is damaged: " + shape;
    return out;
  }
  out.status = Decoded::Status::Ok;
  return out;
}

std::string Encode(const Values& values) {
  std::string text = "{\n  \"format\": " + std::to_string(FORMAT) + ",\n  \"values\": {";
  const char* separator = "\n";
  for (const auto& [key, value] : values) {
    text += separator;
    text += "    " + Quoted(key) + ": " + ValueText(value);
    separator = ",\n";
  }
  text += values.empty() ? "}\n}\n" : "\n  }\n}\n";
  return text;
}

}  // namespace PreferencesCodec
