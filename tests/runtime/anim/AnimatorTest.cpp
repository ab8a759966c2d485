// The animator: boolean parameters start and stop looping tweens and frame clips, and a stopped
// clip puts its target back at rest.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/anim/Animator.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"

namespace {

// Each test builds an object from JSON written in the test, finds its Animator and drives it with
// SetBool and fixed time steps. SetBool starts or stops clips at once, while Tick moves the
// running ones forward. The expected positions and pictures follow from the clip's duration or
// frame rate and the time ticked so far, so changing a step means working out the values after it
// again. The last test covers an Animator that takes over the storage of a destroyed one.
TEST(AnimatorTest, ABooleanPlaysItsClipsAndPutsThemBackAtRest) {
  Runtime rt;
  // Two clips share one parameter with opposite conditions: the barrel moves from z 2 towards z 1
  // while it is true, and the light grows while it is false. One SetBool therefore has to stop one
  // clip and start the other.
  auto t = Template::FromJson(nlohmann::json::parse(R"({ "name": "Gun", "components": [
      { "type": "Animator", "clips": [
        { "parameter": "Shooting", "target": "Barrel", "property": "LocalPosition",
          "offset": [0, 0, -1], "duration": 0.5 },
        { "parameter": "Shooting", "whenTrue": false, "target": "Light", "property": "LocalScale",
          "offset": [1, 1, 1], "duration": 0.5 } ] } ],
      "children": [ { "name": "Barrel", "position": [0, 0, 2] }, { "name": "Light" } ] })"),
                              "Gun");
  GameObject* go = t->Instantiate(rt.scene());
  auto* a = go->GetComponent<Animator>();
  Transform* barrel = go->transform().Find("Barrel");
  Transform* light = go->transform().Find("Light");
  rt.Tick(0.25);
  EXPECT_FLOAT_EQ(barrel->localPosition().z, 2) << "idle until the parameter is set";
  EXPECT_GT(light->localScale().x, 1) << "the clip of a false parameter plays from the start";
  a->SetBool("Shooting", true);
  // 15 frames are 0.25 s, half of the 0.5 s swing, so the barrel has covered half of its offset: 2
  // - 0.5 = 1.5.
  for (int i = 0; i < 15; ++i) rt.Tick(1.0 / 60);
  EXPECT_NEAR(barrel->localPosition().z, 1.5f, 0.02f) << "halfway through the swing";
  EXPECT_FLOAT_EQ(light->localScale().x, 1) << "the other clip stopped at rest";
  // 0.75 s in total: the first 0.5 s take the barrel to z 1 and the next 0.25 s bring it half of
  // the way back, to 1.5 again.
  for (int i = 0; i < 30; ++i) rt.Tick(1.0 / 60);
  EXPECT_NEAR(barrel->localPosition().z, 1.5f, 0.02f) << "swinging back (yoyo)";
  a->SetBool("Shooting", true);  // no change: keeps playing
  a->SetBool("Shooting", false);
  // No frame runs after SetBool, so stopping a clip restores the rest position within the call and
  // does not wait for the next tick.
  EXPECT_FLOAT_EQ(barrel->localPosition().z, 2);
  // Asking for a parameter that was never set gives false and does not fail.
  EXPECT_FALSE(a->GetBool("Unknown"));
}

TEST(AnimatorTest, FrameClipsStepThroughTheirPictures) {
  Runtime rt;
  auto t = Template::FromJson(nlohmann::json::parse(R"({ "name": "Blink", "components": [
      { "type": "SpriteRenderer" },
      { "type": "Animator", "clips": [ { "parameter": "On", "target": ".", "property": "Frames",
          "fps": 10 } ] } ] })"),
                              "Blink");
  GameObject* go = t->Instantiate(rt.scene());
  auto* a = go->GetComponent<Animator>();
  auto* r = go->GetComponent<SpriteRenderer>();
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  const Sprite* one = Sprites::Load("Sprites/White");
  const Sprite* two = Sprites::Load("Sprites/Disc");
  ASSERT_TRUE(one && two);
  // The JSON clip names no pictures, so they are supplied here, before the parameter starts the
  // clip.
  a->clips[0].frames = {one, two};
  rt.Tick(1.0 / 60);
  a->SetBool("On", true);
  // The first picture appears as soon as the parameter is set, before any tick.
  EXPECT_EQ(r->sprite, one);
  // At 10 pictures a second each one lasts 0.1 s. 7 frames are about 0.117 s, so the second
  // picture is up.
  for (int i = 0; i < 7; ++i) rt.Tick(1.0 / 60);
  EXPECT_EQ(r->sprite, two);
  // 13 frames are about 0.217 s, past both pictures, so the clip has wrapped round to the first.
  for (int i = 0; i < 6; ++i) rt.Tick(1.0 / 60);
  EXPECT_EQ(r->sprite, one) << "loops";
  a->SetBool("On", false);
  EXPECT_EQ(r->sprite, one);
}

TEST(AnimatorTest, ACopyMadeFromARemovedOnesStorageStartsWithNoParameters) {
  Runtime rt;
  auto t = Template::FromJson(nlohmann::json::parse(R"({ "name": "Gun", "components": [
      { "type": "Animator", "clips": [
        { "parameter": "Shooting", "target": "Barrel", "property": "LocalPosition",
          "offset": [0, 0, -1], "duration": 0.5 } ] } ],
      "children": [ { "name": "Barrel", "position": [0, 0, 2] } ] })"),
                              "Gun");
  GameObject* first = t->Instantiate(rt.scene());
  rt.Tick(1.0 / 60);
  first->GetComponent<Animator>()->SetBool("Shooting", true);
  // No clip uses this parameter, so it checks that plain stored values are cleared too, not only
  // those that drive a clip.
  first->GetComponent<Animator>()->SetBool("Aiming", true);
  rt.Tick(1.0 / 60);
  Destroy(first);
  rt.Tick(1.0 / 60);  // the copy is removed and its storage kept for the next one

  GameObject* next = t->Instantiate(rt.scene());
  auto* a = next->GetComponent<Animator>();
  // Checked before the new copy has had a tick, so the old values must be gone by the time
  // Instantiate returns.
  EXPECT_FALSE(a->GetBool("Shooting"));
  EXPECT_FALSE(a->GetBool("Aiming"));
  rt.Tick(0.25);
  EXPECT_FLOAT_EQ(next->transform().Find("Barrel")->localPosition().z, 2)
      << "no clip plays on a parameter the removed copy had set";
  a->SetBool("Shooting", true);
  rt.Tick(0.25);
  // A half swing ending at 1.5 shows that the reused Animator still plays, and that it measures
  // from this barrel's rest at z 2 and not from where the old copy's barrel had got to.
  EXPECT_NEAR(next->transform().Find("Barrel")->localPosition().z, 1.5f, 0.02f);
}

}  // namespace
