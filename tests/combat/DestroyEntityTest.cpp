// Wrecks: every direct child flies out from the centre for a time set by its push, spins,
// shrinks away at its end, and the wreck goes one second after its longest flight.
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/DestroyEntity.h"
#include "runtime/core/Template.h"

namespace {

TEST(DestroyEntityTest, PartsFlyForTheirPushAndTheWreckGoesASecondAfterTheLongest) {
  CombatScene kit;
  const Template& t = kit.MakeTemplate(R"({ "name": "Wreck", "components": [
      { "type": "DestroyEntity", "force": [2, 4], "lifetime": 1,
        "decelerationCurve": [[0, 1], [1, 0]] } ],
      "children": [ { "name": "Left", "position": [-1, 0, 0] },
                    { "name": "Right", "position": [1, 0, 0] },
                    { "name": "Centre" } ] })",
                                       "Wreck");
  GameObject* go = Instantiate(t, Vec3(10, 0, 0), mathf::IDENTITY);
  Ref<GameObject> wreck(go);
  auto* d = go->GetComponent<DestroyEntity>();
  ASSERT_EQ(d->parts().size(), 3u);
  for (const DestroyEntity::DestroyedPart& p : d->parts()) {
    EXPECT_GE(p.force, 2);
    EXPECT_LE(p.force, 4);
    EXPECT_FLOAT_EQ(p.lifetime, p.force / 4);  // the strongest push flies a full second
    EXPECT_GE(p.angle, -180);
    EXPECT_LE(p.angle, 180);
  }
  EXPECT_EQ(d->parts()[0].direction, Vec3(-1, 0, 0));
  EXPECT_EQ(d->parts()[2].direction, Vec3(0)) << "a part at the centre does not move";

  Transform* left = go->transform().Find("Left");
  Transform* centre = go->transform().Find("Centre");
  const float force = d->parts()[0].force;
  kit.Frame();
  // Once per frame, unscaled: push × curve(1 − time left / longest time); with this falling
  // curve the strongest part would move its full push on frame one.
  const float expected = force * (force / 4 - static_cast<float>(CombatScene::STEP));
  EXPECT_NEAR(-1 - left->localPosition().x, expected, 1e-4f);
  kit.Run(1.1);
  EXPECT_EQ(centre->localPosition(), Vec3(0));
  const float settled = left->localPosition().x;
  kit.Run(0.2);
  EXPECT_FLOAT_EQ(left->localPosition().x, settled) << "no longer moves once its time is up";
  EXPECT_LT(left->localScale().x, 0.01f) << "shrunk away";
  EXPECT_TRUE(wreck);
  kit.Run(0.75);
  EXPECT_FALSE(wreck) << "removed 2 s after creation";
}

}  // namespace
