/*
 * Converts floating-point numbers to text and back, through the standard functions where the
 * library has them and through the fallbacks otherwise. The fallbacks build on snprintf and
 * strtod: writing tries more digits until the text reads back, and reading first refuses or cuts
 * what strtod would accept too freely.
 */
#include "runtime/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace charconv {

namespace {
// The fewest significant digits (up to `most`) that read back as `value`.
template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, int most) {
  // Ample for %.17g, whose long results look like "-2.2250738585072014e-308", 24 characters.
  char buffer[64];
  int length = 0;
  for (int digits = 1; digits <= most; ++digits) {
    length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    // Narrowed to T so a float is compared at its own precision: 0.1f stops at "0.1" after one
    // digit.
    T back = static_cast<T>(std::strtod(buffer, nullptr));
    // NaN never equals itself, so it ends by reaching `most`.
    if (back == value || digits == most) break;
  }
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<size_t>(length));
  return {first + length, std::errc()};
}
}  // namespace

// Nine significant digits identify any float, and seventeen any double.
std::to_chars_result fallback::ToChars(char* first, char* last, float value) {
  return Shortest(first, last, value, 9);
}

std::to_chars_result fallback::ToChars(char* first, char* last, double value) {
  return Shortest(first, last, value, 17);
}

std::from_chars_result fallback::FromChars(const char* first, const char* last, double& value) {
  // strtod needs a terminating zero, which the caller's range need not have.
  std::string text(first, last);
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+')
    return {first, std::errc::invalid_argument};
  // "0x10" is a zero followed by other text, not sixteen.
  const size_t zero = text[0] == '-' ? 1 : 0;
  // The 0x20 bit folds 'X' to 'x'. "-0x10" is cut to "-0", so parsing stops two characters in.
  if (text.size() > zero + 1 && text[zero] == '0' && (text[zero + 1] | 0x20) == 'x')
    text.resize(zero + 1);
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // ERANGE may also be set for a tiny but nonzero result, which is kept. On a refusal `value` is
  // left unchanged.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
    return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

#ifdef __cpp_lib_to_chars
std::to_chars_result ToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
// The browser's C library has only the "C" locale, so strtod reads a '.' decimal point there.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return fallback::ToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return fallback::ToChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return fallback::FromChars(first, last, value);
}
#endif

}  // namespace charconv
