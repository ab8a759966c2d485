// The kept world pose: whatever is asked first (a rotation, a scale or a point), and whatever
// changes in between, every figure equals the plain computation through the parents, bit for
// bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"

namespace {

glm::mat4 LocalMatrix(const Transform& t) {
  return glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(glm::mat4(1), t.localScale());
}
glm::mat4 PlainMatrix(const Transform& t) {
  return t.parent() ? PlainMatrix(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
}
Quat PlainRotation(const Transform& t) {
  return t.parent() ? PlainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 PlainScale(const Transform& t) {
  return t.parent() ? PlainScale(*t.parent()) * t.localScale() : t.localScale();
}

void ExpectPlain(const Transform& t, const std::string& when) {
  SCOPED_TRACE(when);
  const glm::mat4 m = PlainMatrix(t);
  const Quat q = PlainRotation(t);
  const Vec3 s = PlainScale(t);
  const Vec3 p = t.parent() ? Vec3(PlainMatrix(*t.parent()) * Vec4(t.localPosition(), 1.0f))
                            : t.localPosition();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.localToWorldMatrix()[c][r], m[c][r]);
  EXPECT_EQ(t.rotation(), q);
  EXPECT_EQ(t.lossyScale(), s);
  EXPECT_EQ(t.position(), p);
  const Vec3 probe(0.3f, -1.7f, 2.9f);
  EXPECT_EQ(t.TransformPoint(probe), Vec3(m * Vec4(probe, 1.0f)));
  EXPECT_EQ(t.InverseTransformPoint(probe), Vec3(glm::inverse(m) * Vec4(probe, 1.0f)));
}

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = &rt.scene().CreateGameObject("root")->transform();
    mid = &rt.scene().CreateGameObject("mid", root)->transform();
    leaf = &rt.scene().CreateGameObject("leaf", mid)->transform();
    root->SetLocalPosition(Vec3(3.1f, 0.2f, -7.3f));
    root->SetLocalRotation(mathf::Euler(0, 37.3f, 0));
    root->SetLocalScale(Vec3(1.3f));
    mid->SetLocalPosition(Vec3(0.7f, 0, 1.9f));
    mid->SetLocalRotation(mathf::Euler(0, 0, -21.7f));
    mid->SetLocalScale(Vec3(0.9f, 1.1f, 0.6f));
    leaf->SetLocalPosition(Vec3(-0.4f, 0.1f, 0.8f));
    leaf->SetLocalRotation(mathf::Euler(11.0f, 71.9f, 3.3f));
  }
  Runtime rt;
  Transform* root = nullptr;
  Transform* mid = nullptr;
  Transform* leaf = nullptr;
};

TEST_F(TransformTest, RotationAskedBeforeAnyPointStillGivesThePlainMatrix) {
  // A hull's heading is asked every frame after its parent turns; its matrix only later.
  for (int frame = 0; frame < 3; ++frame) {
    root->SetLocalRotation(mathf::Euler(0, 37.3f + 13.1f * frame, 0));
    (void)leaf->rotation();
    (void)mid->lossyScale();
    mid->SetLocalRotation(mathf::Euler(0, 0, -21.7f + 5.3f * frame));
    (void)leaf->forward();
    ExpectPlain(*leaf, "frame " + std::to_string(frame));
  }
}

TEST_F(TransformTest, ChangesBetweenReadsAreSeenWhateverWasAskedFirst) {
  ExpectPlain(*leaf, "first");
  (void)leaf->rotation();
  leaf->SetLocalPosition(Vec3(2.5f, 0, -0.5f));
  ExpectPlain(*leaf, "own point moved after a rotation read");
  (void)leaf->lossyScale();
  root->SetLocalPosition(Vec3(-9.0f, 0, 4.0f));
  ExpectPlain(*leaf, "root moved after a scale read");
  (void)leaf->rotation();
  mid->SetLocalScale(Vec3(2.0f));
  (void)leaf->rotation();
  ExpectPlain(*leaf, "parent scaled between two rotation reads");
  leaf->SetParent(root);
  ExpectPlain(*leaf, "re-parented");
  ExpectPlain(*mid, "the old parent");
}

TEST_F(TransformTest, WorldWritesThroughParentsMatchThePlainInverse) {
  (void)leaf->rotation();
  const Vec3 at(4.0f, 0.5f, -2.0f);
  leaf->SetPosition(at);
  EXPECT_EQ(leaf->localPosition(), Vec3(glm::inverse(PlainMatrix(*mid)) * Vec4(at, 1.0f)));
  ExpectPlain(*leaf, "after a world write");
}

// Equal bits, so -0 against +0 counts; any NaN matches any NaN, since which operand's NaN an
// operation passes on is the compiler's choice even for the plain matrix.
bool SameBits(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
      return false;
  return true;
}

struct PointCase {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  Vec3 local;
};

// Poses whose matrix holds zeros of either sign, cancellations, overflow and non-finite figures.
std::vector<PointCase> EdgePointCases() {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Quat half(0, 0, 1, 0);  // a half turn about y: -0 and +0 in the rotation's entries
  const Quat yaw = mathf::Euler(0, 90, 0), any = mathf::Euler(11.0f, 71.9f, 3.3f);
  return {
      {Vec3(-0.0f), Quat(1, 0, 0, 0), Vec3(1), Vec3(-0.0f)},
      {Vec3(-0.0f, 0, -0.0f), half, Vec3(-1, 1, -0.0f), Vec3(-0.0f, 0, 0)},
      {Vec3(0), yaw, Vec3(1), Vec3(-0.0f, -0.0f, -0.0f)},
      {Vec3(2, 0, -2), yaw, Vec3(1), Vec3(0, 0, 2)},  // the centre cancels the translation
      {Vec3(1, -0.0f, 0), any, Vec3(0), Vec3(1, 2, 3)},
      {Vec3(tiny, -tiny, 0), any, Vec3(tiny), Vec3(-tiny, 0.5f, tiny)},
      {Vec3(3e38f, 0, -3e38f), any, Vec3(3e38f), Vec3(3e38f)},  // sums overflow
      {Vec3(1, 2, 3), any, Vec3(2e38f, 1, 1), Vec3(4, 0, 0)},
      {Vec3(inf, 0, 0), yaw, Vec3(1), Vec3(0)},
      {Vec3(0), any, Vec3(1, inf, 1), Vec3(0)},
      {Vec3(0), yaw, Vec3(1), Vec3(0, nan, 0)},
      {Vec3(0), Quat(nan, 0, 0, 0), Vec3(1), Vec3(1)},
      {Vec3(0), Quat(2e19f, 0, 0, 2e19f), Vec3(1), Vec3(1)},  // the rotation's entries overflow
  };
}

std::vector<PointCase> RandomPointCases(int count) {
  std::mt19937 rng(16);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f), angle(-360.0f, 360.0f);
  std::uniform_int_distribution<int> pick(0, 5);
  // Round figures and zeros of both signs turn up often, as in authored poses.
  auto figure = [&](float any) {
    switch (pick(rng)) {
      case 0:
        return 0.0f;
      case 1:
        return -0.0f;
      case 2:
        return std::round(any);
      default:
        return any;
    }
  };
  auto vec = [&] { return Vec3(figure(coord(rng)), figure(coord(rng)), figure(coord(rng))); };
  std::vector<PointCase> cases;
  for (int i = 0; i < count; ++i) {
    Vec3 e(figure(angle(rng)), figure(angle(rng)), figure(angle(rng)));
    if (pick(rng) < 3) e.x = e.z = 0;  // a hull in the play plane turns about y alone
    cases.push_back({vec(), mathf::Euler(e), vec() * 0.1f, vec() * 0.05f});
  }
  return cases;
}

void SetPose(Transform& t, const PointCase& c) {
  t.SetLocalPosition(c.position);
  t.SetLocalRotation(c.rotation);
  t.SetLocalScale(c.scale);
}

TEST_F(TransformTest, PlacedPointsHaveThePlainMatrixBitsWhicheverMatricesAreMade) {
  std::vector<PointCase> cases = EdgePointCases();
  for (const PointCase& c : RandomPointCases(20000)) cases.push_back(c);
  const Transform* chain[] = {root, mid, leaf};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // Each level takes another case's pose, so edge figures meet every depth.
    SetPose(*root, cases[i]);
    SetPose(*mid, cases[(i + 1) % cases.size()]);
    SetPose(*leaf, cases[(i + 2) % cases.size()]);
    const Vec3 centre = cases[i].local;
    // None, the root's, the middle one's or every matrix made before the point is asked.
    const int made = static_cast<int>(i % 4);
    if (made > 0) (void)chain[made - 1]->localToWorldMatrix();
    for (const Transform* t : chain) {
      const Vec3 plain = Vec3(PlainMatrix(*t) * Vec4(centre, 1.0f));
      EXPECT_TRUE(SameBits(t->PlacePoint(centre), plain)) << t->gameObject().name;
      EXPECT_TRUE(SameBits(t->TransformPoint(centre), plain)) << t->gameObject().name;
    }
  }
}

}  // namespace

TEST(TransformChildren, AFullChildListTakesAKeptRoomierOneAndKeepsItsChildrenInOrder) {
  Runtime rt;
  Scene& scene = rt.scene();
  Transform& parent = scene.CreateGameObject("parent")->transform();
  std::vector<Transform*> made;
  while (made.empty() || parent.children().size() < parent.children().capacity())
    made.push_back(&scene.CreateGameObject("child", &parent)->transform());
  const size_t full = parent.children().capacity();
  // Kept shells with room for 32 children: the next child takes one, the full list the other.
  constexpr size_t ROOMY = 32;
  scene.ReserveShells(2, ROOMY);
  made.push_back(&scene.CreateGameObject("one more", &parent)->transform());
  EXPECT_GE(parent.children().capacity(), ROOMY) << "the kept list, not a doubled one";
  EXPECT_EQ(parent.children(), made);
  for (Transform* t : made) EXPECT_EQ(t->parent(), &parent);
  // The shell that took the smaller list serves a new object with it.
  GameObject* next = scene.CreateGameObject("next");
  for (size_t i = 0; i < full; ++i) scene.CreateGameObject("grandchild", &next->transform());
  EXPECT_EQ(next->transform().children().size(), full);
}
