// Box2D's step timers read no clock: a busy world's profile reads 0 ms in every phase, so the
// library's calls reach our silent timer rather than its own.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

namespace {

TEST(Box2DTimerTest, ABusyWorldsStepsReadNoClock) {
  b2World world(b2Vec2(0, 0));
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  // Touching rows of bodies: islands, contacts and a solver pass to time, tens of microseconds.
  for (int i = 0; i < 400; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(i % 20) * 0.9f, static_cast<float>(i / 20) * 0.9f);
    def.linearVelocity.Set(i % 2 ? 1.0f : -1.0f, 0.5f);
    world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
  }
  for (int step = 0; step < 5; ++step) {
    world.Step(1.0f / 60.0f, 8, 3);
    const b2Profile& p = world.GetProfile();
    for (float ms : {p.step, p.collide, p.solve, p.solveInit, p.solveVelocity, p.solvePosition,
                     p.broadphase, p.solveTOI})
      EXPECT_EQ(ms, 0.0f) << "step " << step;
  }
  EXPECT_GT(world.GetContactCount(), 0) << "the world had work to time";
}

}  // namespace
