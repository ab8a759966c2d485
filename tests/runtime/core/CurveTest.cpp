// Authored curves: Hermite interpolation, clamping, loading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/core/Curve.h"

namespace {

// Parses short JSON texts into curves through the field loader, then checks the values they give
// and the errors they raise. The name given to the LoadContext here is the one the error test
// looks for in the message, so the two must stay alike.
Curve Load(const char* text) {
  Curve c;
  LoadContext ctx("curve.json");
  FieldTraits<Curve>::Load(nlohmann::json::parse(text), c, ctx);
  return c;
}

TEST(Curve, EvaluatesBetweenKeysAndClampsOutside) {
  struct Case {
    const char* json;
    float t, expected;
  };
  // With flat tangents the curve is 3t^2 - 2t^3; at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  const Case cases[] = {
      {"[[0, 0], [2, 1]]", 1.0f, 0.5f},              // linear keys: a straight line
      {"[[0, 0], [2, 1]]", -5.0f, 0.0f},             // before the first key
      {"[[0, 0], [2, 1]]", 9.0f, 1.0f},              // after the last key
      {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.5f, 0.5f},  // flat tangents: smoothstep midpoint
      {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},
      {"{\"keys\": [{\"time\": 0, \"value\": 3}]}", 4.0f, 3.0f},
      {"[[0, 0], [1, 1], [2, 0]]", 1.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Load(c.json).Evaluate(c.t), c.expected, 1e-5f) << c.json;
  // A curve without keys gives 0.
  EXPECT_EQ(Curve().Evaluate(1), 0);
  EXPECT_NEAR(Curve::Linear(0, 0, 2, 10).Evaluate(1), 5, 1e-5f);
}

TEST(Curve, BadKeysAreReportedWithTheirPath) {
  for (const char* bad : {"[[0]]", "[[1, 0], [0, 1]]", "[{\"time\": 0, \"speed\": 1}]", "3"}) {
    try {
      Load(bad);
      ADD_FAILURE() << bad;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("curve.json: at /"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
