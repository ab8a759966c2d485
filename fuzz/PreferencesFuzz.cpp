// The preferences file decoder on any bytes: it never crashes, says briefly why whatever it left
// out was left out, and what it keeps survives a save: decode -> encode -> decode gives the same
// values, cleanly. The same bytes, read as a list of values, check the encoder: any ints, floats
// (every bit pattern) and texts read back exactly.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "runtime/prefs/PreferencesCodec.h"

namespace {

using PreferencesCodec::Decoded;
using PreferencesCodec::Value;
using PreferencesCodec::Values;

// Messages quote keys and values cut short; nothing the file holds makes one long.
constexpr size_t MAX_MESSAGE = 300;

bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    const float g = std::get<float>(b);
    // Every NaN is written as "nan"; its payload is not kept.
    if (std::isnan(*f)) return std::isnan(g);
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(g);
  }
  return a == b;
}

void CheckSame(const Values& expected, const Values& got, const char* what) {
  FuzzCheck(expected.size() == got.size(), std::string(what) + ": the number of values changed");
  for (auto a = expected.begin(), b = got.begin(); a != expected.end(); ++a, ++b) {
    FuzzCheck(a->first == b->first, std::string(what) + ": a key changed");
    FuzzCheck(SameValue(a->second, b->second), std::string(what) + ": the value of " +
                                                   PreferencesCodec::KeyForMessage(a->first) +
                                                   " changed");
  }
}

// The decoded file, saved and read again, is the same and clean.
void CheckRoundTrip(std::string_view text) {
  const Decoded d = PreferencesCodec::Decode(text);
  if (d.status != Decoded::Status::Ok) {
    FuzzCheck(d.values.empty(), "a file that cannot be read still gave values");
    FuzzCheck(!d.reason.empty() && d.reason.size() < MAX_MESSAGE,
              "an unreadable file without a short reason: " + d.reason.substr(0, MAX_MESSAGE));
    return;
  }
  FuzzCheck(d.reason.empty(), "a readable file with a reason: " + d.reason);
  for (const std::string& line : d.dropped)
    FuzzCheck(!line.empty() && line.size() < MAX_MESSAGE,
              "a left-out entry without a short message: " + line.substr(0, MAX_MESSAGE));
  const std::string saved = PreferencesCodec::Encode(d.values);
  const Decoded again = PreferencesCodec::Decode(saved);
  FuzzCheck(again.Clean(), "a saved file does not read back cleanly: " + again.reason +
                               (again.dropped.empty() ? "" : again.dropped.front()));
  CheckSame(d.values, again.values, "decode, encode, decode");
  FuzzCheck(PreferencesCodec::Encode(again.values) == saved, "saving twice gives other text");
}

// Reads values off the front of `in`: a kind byte, a key and its payload.
class ValueReader {
 public:
  explicit ValueReader(std::string_view in) : _in(in) {}
  bool Next(std::string* key, Value* value) {
    if (_in.Left() < 2) return false;
    const uint8_t kind = _in.Byte() % 3;
    *key = _in.Text(KEY_BYTES);
    if (kind == 0) {
      *value = _in.Int();
    } else if (kind == 1) {
      *value = _in.Float();
    } else {
      *value = _in.Text(KEY_BYTES);
    }
    return true;
  }

 private:
  static constexpr size_t KEY_BYTES = 31;
  FuzzInput _in;
};

bool IsUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// Values built from the bytes are written and read back exactly; texts that are not UTF-8 are
// written (as U+FFFD, so two such keys may meet) without spoiling the file.
void CheckEncoder(std::string_view bytes) {
  Values exact, any;
  ValueReader reader(bytes);
  std::string key;
  Value value;
  while (reader.Next(&key, &value)) {
    const std::string* text = std::get_if<std::string>(&value);
    if (IsUtf8(key) && (!text || IsUtf8(*text))) exact[key] = value;
    any[key] = value;
  }
  const Decoded d = PreferencesCodec::Decode(PreferencesCodec::Encode(exact));
  FuzzCheck(d.Clean(), "encoded values do not read back cleanly: " + d.reason);
  CheckSame(exact, d.values, "encode, decode");
  const Decoded replaced = PreferencesCodec::Decode(PreferencesCodec::Encode(any));
  FuzzCheck(replaced.status == Decoded::Status::Ok,
            "values with bad UTF-8 spoil the file: " + replaced.reason);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(bytes);
  CheckEncoder(bytes);
  return 0;
}
