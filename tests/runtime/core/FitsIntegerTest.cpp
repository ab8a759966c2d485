#include <gtest/gtest.h>

#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/core/Fields.h"

namespace {

struct Case {
  const char* json;
  int64_t min, max;
  bool fits;
};

// Non-negative numbers come out of the reader as unsigned: both bounds must hold for them too.
TEST(FitsInteger, HoldsBothBoundsForSignedAndUnsignedNumbers) {
  const Case cases[] = {
      {"0", 1, 10, false},  {"1", 1, 10, true},    {"10", 1, 10, true},
      {"11", 1, 10, false}, {"-1", -5, 5, true},   {"-6", -5, 5, false},
      {"3", -5, -1, false}, {"2.5", 0, 10, false}, {"18446744073709551615", 0, INT64_MAX, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detail::FitsInteger(Json::parse(c.json), c.min, c.max), c.fits)
        << c.json << " in " << c.min << ".." << c.max;
}

}  // namespace
