// The kept world pose: whatever is asked first (a rotation, a scale or a point), and whatever
// changes in between, every figure equals the plain computation through the parents, bit for
// bit.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>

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
