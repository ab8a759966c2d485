#include "runtime/prefs/Preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "runtime/core/CharConv.h"
#include "runtime/core/Log.h"
#include "runtime/platform/WebPage.h"
#include "runtime/prefs/AtomicFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int FORMAT = 1;
Preferences* g_current = nullptr;

// Quoted JSON text; invalid UTF-8 becomes U+FFFD rather than failing the whole save.
std::string Quoted(const std::string& text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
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

std::string ValueText(const std::variant<int, float, std::string>& value) {
  if (const int* i = std::get_if<int>(&value)) return "{\"int\": " + std::to_string(*i) + "}";
  if (const float* f = std::get_if<float>(&value)) return "{\"float\": " + FloatText(*f) + "}";
  return "{\"string\": " + Quoted(std::get<std::string>(value)) + "}";
}

bool SameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats, so -0 replaces 0 and NaN compares equal to itself.
  if (const float* f = std::get_if<float>(&a)) {
    return charconv::BitCast<uint32_t>(*f) == charconv::BitCast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// A key for a warning line: quoted and cut short, since a damaged file may hold anything.
std::string KeyForMessage(const std::string& key) {
  return Quoted(key.size() > 40 ? key.substr(0, 40) + "..." : key);
}

using Values = std::map<std::string, std::variant<int, float, std::string>>;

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

// One entry: an object with exactly one member naming its kind.
bool DecodeValue(const json& j, std::variant<int, float, std::string>* out) {
  if (!j.is_object() || j.size() != 1) return false;
  auto member = j.begin();
  const std::string& kind = member.key();
  const json& v = member.value();
  if (kind == "int") {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
      return false;
    }
    *out = static_cast<int>(v.get<int64_t>());
    return true;
  }
  if (kind == "float") {
    float f = 0;
    if (!DecodeFloat(v, &f)) return false;
    *out = f;
    return true;
  }
  if (kind == "string" && v.is_string()) {
    *out = v.get<std::string>();
    return true;
  }
  return false;
}

// Parses a whole file; on failure says why in `reason` and leaves `out` untouched.
bool Decode(const std::string& text, Values* out, std::string* reason) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    *reason = text.empty() ? "the file is empty" : "the file is blank";
    return false;
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    *reason = "parse error at byte " + std::to_string(e.byte);
    return false;
  } catch (const std::exception&) {
    *reason = "not JSON";
    return false;
  }
  if (!root.is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  auto format = root.find("format");
  if (format == root.end() || !format->is_number_integer() || format->get<int64_t>() != FORMAT) {
    *reason = format == root.end() ? "no format number" : "unknown format " + format->dump();
    return false;
  }
  auto values = root.find("values");
  if (values == root.end() || !values->is_object()) {
    *reason = "no \"values\" object";
    return false;
  }
  Values decoded;
  for (const auto& [key, entry] : values->items()) {
    if (!DecodeValue(entry, &decoded[key])) {
      *reason = "bad value for key " + KeyForMessage(key);
      return false;
    }
  }
  *out = std::move(decoded);
  return true;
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

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return ".";
}

}  // namespace

Preferences::Preferences(fs::path file) : _file(std::move(file)) {
  try {
    Load();
  } catch (const std::exception& e) {
    _values.clear();
    Log::Warning("preferences: cannot load " + _file.string() + " (" + e.what() +
                 "); starting with empty values");
  }
}

Preferences::~Preferences() {
  Save();
  if (g_current == this) g_current = nullptr;
}

// Reads the file, else its backup, else starts empty; says so in one warning when it falls back.
void Preferences::Load() {
  if (_file.empty()) return;  // a store kept in memory only
  const std::string name = _file.string();
  const fs::path backupFile = AtomicFile::BackupOf(_file);
  std::string reason;
  AtomicFile::ReadResult main = AtomicFile::Read(_file);
  if (main.status == AtomicFile::ReadStatus::Ok && Decode(main.text, &_values, &reason)) {
    _fileGood = true;
    return;
  }
  if (main.status == AtomicFile::ReadStatus::Failed) reason = main.error;
  const bool mainMissing = main.status == AtomicFile::ReadStatus::Missing;

  AtomicFile::ReadResult backup = AtomicFile::Read(backupFile);
  if (backup.status == AtomicFile::ReadStatus::Missing) {
    if (mainMissing) return;  // first run
    Log::Warning("preferences: " + name + " is damaged (" + reason +
                 ") and has no backup; starting with empty values");
    return;
  }
  std::string backupReason;
  const bool backupGood =
      backup.status == AtomicFile::ReadStatus::Ok && Decode(backup.text, &_values, &backupReason);
  if (backup.status == AtomicFile::ReadStatus::Failed) backupReason = backup.error;
  const std::string what = mainMissing ? " is missing" : " is damaged (" + reason + ")";
  if (backupGood) {
    Log::Warning("preferences: " + name + what + "; using the backup " + backupFile.string());
  } else {
    const std::string also = mainMissing ? " and its backup " + backupFile.string() + " is damaged"
                                         : " and so is its backup " + backupFile.string();
    Log::Warning("preferences: " + name + what + also + " (" + backupReason +
                 "); starting with empty values");
  }
}

int Preferences::GetInt(const std::string& key, int def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : def;
}

void Preferences::SetInt(const std::string& key, int value) {
  Store(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
  Store(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
  Store(key, value);
}

bool Preferences::HasKey(const std::string& key) const {
  return _values.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
  if (_values.erase(key) != 0) MarkDirty();
}

void Preferences::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  MarkDirty();
}

void Preferences::Store(const std::string& key, Value value) {
  auto it = _values.find(key);
  if (it != _values.end()) {
    if (SameValue(it->second, value)) return;  // an unchanged value costs no write
    it->second = std::move(value);
  } else {
    _values.emplace(key, std::move(value));
  }
  MarkDirty();
}

void Preferences::MarkDirty() {
  if (_dirty) return;
  _dirty = true;
  _pendingSeconds = 0;
  _waitSeconds = SAVE_DELAY;
}

void Preferences::Save() {
  if (_dirty) Write();
}

void Preferences::Tick(double realDt) {
  if (!_dirty || !(realDt > 0)) return;
  _pendingSeconds += realDt;
  if (_pendingSeconds >= _waitSeconds) Write();
}

// One write attempt; a failure keeps the values and waits RETRY_DELAY before Tick tries again.
bool Preferences::Write() {
  if (_file.empty()) {
    _dirty = false;
    return true;
  }
  std::string error;
  try {
    if (AtomicFile::Replace(_file, Encode(_values), _fileGood, &error)) {
      _fileGood = true;
      _dirty = false;
      _pendingSeconds = 0;
      WebPage::PersistData();  // the browser keeps the folder in IndexedDB once told
      return true;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  Log::Warning("preferences: cannot save " + _file.string() + " (" + error +
               "); keeping the values in memory");
  _pendingSeconds = 0;
  _waitSeconds = RETRY_DELAY;
  return false;
}

fs::path Preferences::DefaultFolder() {
  fs::path folder;
  if (const char* dir = std::getenv("STARWAKE_DATA_DIR"); dir && *dir) {
    folder = dir;
  } else if (WebPage::Active()) {
    folder = WebPage::DATA_FOLDER;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    folder = fs::path(xdg) / "starwake";  // relative values are invalid and ignored
  } else {
    folder = HomeFolder() / ".local" / "share" / "starwake";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Warning("preferences: cannot create the data folder " + folder.string() + " (" +
                 ec.message() + ")");
  }
  return folder;
}

fs::path Preferences::DefaultFile(const fs::path& folder) {
  return folder / "preferences.json";
}

Preferences* Preferences::Current() {
  return g_current;
}

void Preferences::SetCurrent(Preferences* prefs) {
  g_current = prefs;
}
