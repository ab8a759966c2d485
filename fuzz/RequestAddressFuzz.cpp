// The request address builder on any values: whatever the stored sample, advertising
// identifier or device key hold, the address carries exactly the parameters it was given, in
// order, each value reading back (percent-decoded) as it was, and nothing but unreserved
// characters and %XX escapes in a value.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "services/RequestManager.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The value `encoded` stands for; aborts on anything but unreserved characters and %XX.
std::string Decoded(const std::string& encoded) {
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      FuzzCheck(Unreserved(encoded[i]), "a reserved character left in a value: " + encoded);
      out += encoded[i];
      continue;
    }
    FuzzCheck(i + 2 < encoded.size() && Hex(encoded[i + 1]) >= 0 && Hex(encoded[i + 2]) >= 0,
              "a bad escape in " + encoded);
    out += static_cast<char>(Hex(encoded[i + 1]) * 16 + Hex(encoded[i + 2]));
    i += 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(std::string_view(reinterpret_cast<const char*>(data), size));
  // The address and the names are the code's own (no '?', '&' or '=' in them).
  const std::string address = "https://example.invalid/v6/analytics/session";
  std::vector<RequestManager::Parameter> parameters;
  const char* const NAMES[] = {"game_key",        "game_version", "game_ab_testing",
                               "device_platform", "device_key",   "device_advertising_id"};
  for (const char* name : NAMES) parameters.emplace_back(name, in.Text(48));

  const std::string url = RequestManager::WithParameters(address, parameters);
  FuzzCheck(url.rfind(address + "?", 0) == 0, "the address does not come first");
  std::string query = url.substr(address.size() + 1);
  size_t at = 0;
  for (const auto& [name, value] : parameters) {
    FuzzCheck(query.compare(at, name.size() + 2, "&" + name + "=") == 0,
              "parameter " + name + " is not where it belongs in " + query);
    at += name.size() + 2;
    const size_t end = std::min(query.find('&', at), query.size());
    FuzzCheck(Decoded(query.substr(at, end - at)) == value, "the value of " + name + " changed");
    at = end;
  }
  FuzzCheck(at == query.size(), "the query holds more than its parameters: " + query);
  return 0;
}
