// Particle bursts and streams: how many live, how long, where they draw, and their object's end.
#include "RenderTestKit.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Time.h"
#include "runtime/render/ParticleBurst.h"
#include "runtime/render/ParticleSystem.h"

using namespace rendertest;

class ParticleTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    camera = rt->scene().CreateGameObject("Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::Black();
    // Looking straight down from 20 units up, with +z as the top of the picture, the camera sees
    // the x-z plane; on black, whatever is bright is a particle.
    camera->transform().SetPosition({0, 20, 0});
    camera->transform().LookAt({0, 0, 0}, {0, 0, 1});
  }
  template <class T>
  T* Emitter(Vec3 at = {0, 0, 0}) {
    GameObject* go = rt->scene().CreateGameObject("Fx");
    go->transform().SetPosition(at);
    T* e = go->AddComponent<T>();
    // Equal ends in every range leave nothing to chance: a particle lives one second, stays put
    // and keeps its size and colour, until a test sets something else.
    e->lifetime = {1, 1};
    e->speed = {0, 0};
    e->size = {1, 1};
    e->endSize = 1;
    e->startColor = e->endColor = {1, 0.5f, 0, 1};
    return e;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Ink anywhere in the view.
  int Ink() {
    int n = 0;
    // Looks at every second pixel both ways, about a quarter of the view, so the result is a
    // sample and not an area.
    for (int y = 0; y < H; y += 2)
      for (int x = 0; x < W; x += 2) n += Brightness(At(x, y)) > 30;
    return n;
  }

  Camera* camera = nullptr;
};

TEST_F(ParticleTest, ABurstFiresOnceOnItsFirstFrameAndPlaysOut) {
  ParticleBurst* b = Emitter<ParticleBurst>();
  b->count = 25;
  b->lifetime = {0.5f, 1.0f};
  EXPECT_EQ(b->activeCount(), 0);
  Frame();  // start step
  Frame();  // first update: the burst
  EXPECT_EQ(b->activeCount(), 25);
  EXPECT_TRUE(b->playing());
  EXPECT_GT(Ink(), 0);
  Frames(30);
  EXPECT_GT(b->activeCount(), 0) << "some live up to a second";
  // With the 30 before, 61 frames of 1/60 s make about 1.02 s, past the longest life of 1 s.
  Frames(31);
  EXPECT_EQ(b->activeCount(), 0);
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(Ink(), 0);
  Frames(10);
  EXPECT_EQ(b->activeCount(), 0) << "fires once per enable";
  b->Play();
  EXPECT_EQ(b->activeCount(), 25);
  Frames(61);
  EXPECT_EQ(b->activeCount(), 0) << "fired after waiting idle, it ages and plays out again";
  b->SetEnabled(false);
  b->SetEnabled(true);
  // One frame is enough this time, where the first burst needed a start step before it.
  Frame();
  EXPECT_EQ(b->activeCount(), 25) << "enabled again, it fires again";
}

TEST_F(ParticleTest, ABurstCanRemoveItsObjectWhenDone) {
  ParticleBurst* b = Emitter<ParticleBurst>();
  b->destroyWhenDone = true;
  Ref<GameObject> go(&b->gameObject());
  // Start step, burst, then 59 updates: about 0.98 s of a 1 s life. Three more frames pass it; `b`
  // goes with its object, so only the Ref may be asked afterwards.
  Frames(2 + 59);
  EXPECT_TRUE(go);
  Frames(3);
  EXPECT_FALSE(go);
}

TEST_F(ParticleTest, AnEmitterHoldsRoomForTheParticlesAliveOnly) {
  ParticleBurst* b = Emitter<ParticleBurst>();
  b->count = 20;
  EXPECT_EQ(b->room(), 0) << "one that has not fired yet holds no particles";
  Frames(2);
  EXPECT_EQ(b->activeCount(), 20);
  // Room comes in blocks, not per particle: 20 take 32, 60 take 64, and 40 alone also take 64.
  EXPECT_EQ(b->room(), 32);
  b->count = 40;
  b->Play();  // the first 20 move into a larger block and live on
  EXPECT_EQ(b->activeCount(), 60);
  EXPECT_EQ(b->room(), 64);
  Frames(70);
  EXPECT_EQ(b->activeCount(), 0);
  EXPECT_EQ(b->room(), 0) << "handed back once the burst has played out";
  b->Play();
  EXPECT_EQ(b->room(), 64) << "room for 40 taken again";
}

TEST_F(ParticleTest, NeverMoreThanCapacityAlive) {
  ParticleBurst* b = Emitter<ParticleBurst>();
  b->count = ParticleEmitter::CAPACITY * 3;
  Frames(2);
  EXPECT_EQ(b->activeCount(), ParticleEmitter::CAPACITY);
  ParticleSystem* s = Emitter<ParticleSystem>();
  // About 167 a frame, so some 1500 in the nine updates after the start step; that is 0.15 s, too
  // short for any to die.
  s->rate = 10000;
  Frames(10);
  EXPECT_EQ(s->activeCount(), ParticleEmitter::CAPACITY);
}

TEST_F(ParticleTest, AStreamEmitsAtItsRateAndStopsCleanly) {
  ParticleSystem* s = Emitter<ParticleSystem>();
  s->rate = 30;
  s->lifetime = {5, 5};
  Frame();     // start step
  Frames(60);  // one second of updates
  EXPECT_NEAR(s->activeCount(), 30, 1);
  s->Stop();
  Frames(60);
  EXPECT_NEAR(s->activeCount(), 30, 1) << "stopping keeps the live ones";
  // This makes five seconds since Stop, so even the youngest particle has reached its end.
  Frames(4 * 60);
  EXPECT_EQ(s->activeCount(), 0);
}

TEST_F(ParticleTest, ParticlesStayInTheWorldAndFreezeWhenTimeStops) {
  ParticleSystem* s = Emitter<ParticleSystem>({-4, 0, 0});
  s->rate = 60;
  s->lifetime = {10, 10};
  Frames(11);
  int born = s->activeCount();
  EXPECT_GT(born, 0);
  // Moving the emitter leaves the trail where it was laid.
  s->transform().SetPosition({4, 0, 0});
  // Stopped before the next frame, so nothing is born at the new place and that spot must stay
  // dark.
  s->Stop();
  Frame();
  Vec3 trail = camera->WorldToScreenPoint({-4, 0, 0});
  // Screen points count y up from the bottom, pixel rows down from the top, hence H minus y.
  EXPECT_GT(Brightness(At(int(trail.x), H - int(trail.y))), 100);
  Vec3 moved = camera->WorldToScreenPoint({4, 0, 0});
  EXPECT_LT(Brightness(At(int(moved.x), H - int(moved.y))), 30);

  Time::SetTimeScale(0);
  // Twenty seconds' worth of frames is twice the particles' life, so any ageing would show in the
  // count.
  Frames(20 * 60);
  EXPECT_EQ(s->activeCount(), born);
}

TEST_F(ParticleTest, SpeedSpreadsParticlesOutInThePlayPlane) {
  ParticleBurst* b = Emitter<ParticleBurst>();
  b->count = 40;
  b->speed = {4, 4};
  b->lifetime = {2, 2};
  b->size = {0.3f, 0.3f};
  Frames(2);
  Frames(30);  // half a second: about 2 units out
  Vec3 c = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_LT(Brightness(At(int(c.x), H - int(c.y))), 30) << "nothing left at the centre";
  EXPECT_GT(Ink(), 10);
}
