// Outline triangulation: every triangle lies inside the outline and together they cover its area.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/render/Triangulate.h"

namespace {

// Shoelace formula. j starts at the last point, so the closing edge is included, and the absolute
// value makes the winding irrelevant.
float Area(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += p[j].x * p[i].y - p[i].x * p[j].y;
  return std::fabs(a) * 0.5f;
}

float TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

}  // namespace

TEST(TriangulateTest, SimpleOutlinesAreCoveredExactly) {
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
    // A simple outline of n points gives n - 2 triangles: 4 for the L's six. A collinear point
    // counts too, so five points give 3.
    size_t triangles;
  };
  const Case cases[] = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 1},
      {"square anticlockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2},
      {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2},
      {"arrow (concave)", {{0, 2}, {1.5f, -1.5f}, {0, -0.5f}, {-1.5f, -1.5f}}, 2},
      {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4},
      {"collinear point on an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> out;
    EXPECT_TRUE(Triangulate(c.outline, out));
    ASSERT_EQ(out.size(), c.triangles * 3);
    float sum = 0;
    for (size_t i = 0; i < out.size(); i += 3)
      sum += TriangleArea(c.outline[out[i]], c.outline[out[i + 1]], c.outline[out[i + 2]]);
    // Triangles outside the outline would raise the sum. The arrow's area is 3.75; bridging its
    // notch would give 5.25 + 1.5 = 6.75.
    EXPECT_NEAR(sum, Area(c.outline), 1e-4f) << "no overlaps, no holes";
  }
}

TEST(TriangulateTest, ACrossingOutlineFallsBackToAFan) {
  const std::vector<Vec2> bowTie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  // Filled beforehand to show that Triangulate appends and keeps what is there.
  std::vector<int> out = {7, 7, 7};
  EXPECT_FALSE(Triangulate(bowTie, out));
  // The fan joins point 0 to each following pair.
  EXPECT_EQ(out, std::vector<int>({7, 7, 7, 0, 1, 2, 0, 2, 3}));
  std::vector<int> none;
  // Fewer than three points count as success with no triangles.
  EXPECT_TRUE(Triangulate(std::vector<Vec2>{{0, 0}, {1, 1}}, none));
  EXPECT_TRUE(none.empty());
}
