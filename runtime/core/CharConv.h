// CharConv: number text conversions and bit casts that behave the same in every build. The
// desktop's C++ library has the standard ones; the browser toolchain's older library lacks
// floating-point to_chars/from_chars and std::bit_cast, and gets equivalents here.
#pragma once

#include <charconv>
#include <cstring>
#include <type_traits>

#if __has_include(<bit>)
#include <bit>
#endif

namespace charconv {

/// The bits of `from` read as a `To` of the same size (std::bit_cast where there is one).
template <class To, class From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From>);
#ifdef __cpp_lib_bit_cast
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

/// Shortest text that reads back as exactly `value`, without locale; like std::to_chars.
std::to_chars_result ToChars(char* first, char* last, float value);
/// Shortest text that reads back as exactly `value`, without locale; like std::to_chars.
std::to_chars_result ToChars(char* first, char* last, double value);
/// Reads a decimal number from [first, last), without locale; like std::from_chars.
std::from_chars_result FromChars(const char* first, const char* last, double& value);

/// The equivalents used where the standard ones are missing; built everywhere so that tests can
/// hold them to the standard ones.
namespace fallback {
/// Fewest significant digits (printf "%g") that read back as exactly `value`.
std::to_chars_result ToChars(char* first, char* last, float value);
/// Fewest significant digits (printf "%g") that read back as exactly `value`.
std::to_chars_result ToChars(char* first, char* last, double value);
/// strtod in the "C" locale, refusing what std::from_chars refuses (blanks, '+', hexadecimal).
std::from_chars_result FromChars(const char* first, const char* last, double& value);
}  // namespace fallback

}  // namespace charconv
