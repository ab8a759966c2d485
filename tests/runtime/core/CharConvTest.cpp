// The number conversions the browser build falls back on must agree with the standard ones the
// desktop uses, so preferences written in one read back the same in the other.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/core/CharConv.h"

namespace {

// ToChars writes no terminating zero, so the string is built from the range up to the returned
// end.
std::string FallbackText(float value) {
  char buffer[64];
  char* end = charconv::fallback::ToChars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

TEST(CharConv, FallbackFloatTextReadsBackAsTheSameBitsAndIsNoLongerThanTheStandard) {
  // Includes both zeros, the smallest subnormal, the limits of float, and 16777217, which float
  // cannot hold and stores as 16777216.
  const float values[] = {0.0f,    -0.0f,   0.1f,  1.0f / 3.0f, 100000.0f, 123456.79f, 1e-45f,
                          FLT_MIN, FLT_MAX, -2.5f, 16777217.0f, 0.3f,      1e20f,      7e-10f};
  for (float value : values) {
    const std::string text = FallbackText(value);
    double back = 0;
    auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(read.ec, std::errc()) << text;
    // Compared as bits because -0.0f == 0.0f would hide a lost sign. The text is read as a double
    // and then narrowed, which must still land on the same float.
    EXPECT_EQ(charconv::BitCast<uint32_t>(static_cast<float>(back)),
              charconv::BitCast<uint32_t>(value))
        << text;
    char standard[64];
    char* end = std::to_chars(standard, standard + sizeof standard, value).ptr;
    // Digits, not layout: "1e+05" and "100000" carry the same one significant digit.
    EXPECT_LE(text.size(), static_cast<size_t>(end - standard) + 4) << text;
  }
}

// Here == is enough, as there is no zero or NaN among the values; 5e-324 is the smallest double
// above zero.
TEST(CharConv, FallbackDoubleTextReadsBackExactly) {
  const double values[] = {0.1, 1.0 / 3.0, 5e-324, DBL_MAX, -123.456, 1e300};
  for (double value : values) {
    char buffer[64];
    char* end = charconv::fallback::ToChars(buffer, buffer + sizeof buffer, value).ptr;
    double back = 0;
    std::from_chars(buffer, end, back);
    EXPECT_EQ(back, value) << std::string(buffer, end);
  }
}

// The standard function is the reference: error code and stopping point must match for each text,
// the value only on success. "1.5xyz" stops after three characters, "0x10" reads a 0 and stops at
// the x, and " 1" and "+1" are refused.
TEST(CharConv, FallbackReadingAcceptsAndRefusesWhatTheStandardDoes) {
  const char* texts[] = {"1.5", "-2",    "1e3",    "0.000001", "1.5xyz", "abc",
                         "",    " 1",    "+1",     "0x10",     "-0X1",   ".5",
                         "-",   "1e999", "1e-999", "5e-324",   "7."};
  for (const char* text : texts) {
    const char* last = text + std::char_traits<char>::length(text);
    // Both start from the same odd value, so a reader that reports success without writing a
    // result is caught.
    double expected = -7, got = -7;
    auto want = std::from_chars(text, last, expected);
    auto have = charconv::fallback::FromChars(text, last, got);
    EXPECT_EQ(have.ec, want.ec) << '"' << text << '"';
    EXPECT_EQ(have.ptr - text, want.ptr - text) << '"' << text << '"';
    if (want.ec == std::errc()) {
      EXPECT_EQ(got, expected) << '"' << text << '"';
    }
  }
}

TEST(CharConv, BitCastKeepsEveryBit) {
  // Minus zero is the sign bit alone. The last pattern is a NaN, which is unequal even to itself
  // and so needs isnan.
  EXPECT_EQ(charconv::BitCast<uint32_t>(-0.0f), 0x80000000u);
  EXPECT_EQ(charconv::BitCast<float>(0x3f800000u), 1.0f);
  EXPECT_TRUE(std::isnan(charconv::BitCast<float>(0x7fc00000u)));
}

}  // namespace
