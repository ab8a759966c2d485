// FuzzInput: typed values taken off the front of a fuzzer's bytes (zeros once they run out), so
// a target can build whole records from one input.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

class FuzzInput {
 public:
  explicit FuzzInput(std::string_view bytes) : _in(bytes) {}

  bool Empty() const { return _in.empty(); }
  /// Bytes not taken yet.
  size_t Left() const { return _in.size(); }
  uint8_t Byte() {
    if (_in.empty()) return 0;
    const uint8_t b = static_cast<uint8_t>(_in.front());
    _in.remove_prefix(1);
    return b;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  int Int() { return static_cast<int>(Word()); }
  /// Any float, NaNs and infinities included.
  float Float() { return std::bit_cast<float>(Word()); }
  bool Bool() { return Byte() & 1; }
  /// Up to `max` bytes of any value.
  std::string Text(size_t max = 64) {
    const size_t n = std::min<size_t>(Byte() % (max + 1), _in.size());
    std::string s(_in.substr(0, n));
    _in.remove_prefix(n);
    return s;
  }

 private:
  std::string_view _in;
};
