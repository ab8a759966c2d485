// RenderFrame: cost of drawing a busy headless frame (shapes with glows, sprites, particle
// streams, a text layer), and how many heap allocations a steady frame makes — counted by a
// shared allocation counter; the promise is none once the caches are warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "runtime/camera/Camera.h"
#include "runtime/core/Runtime.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ShapeRenderer.h"
#include "runtime/render/SpriteRenderer.h"
#include "support/AllocationCounter.h"

namespace {

class HudLayer : public RenderLayer {
 public:
  HudLayer() { RenderLayers::Add(this); }
  ~HudLayer() override { RenderLayers::Remove(this); }
  void Draw(Painter& p) override {
    p.DrawText("Score 12345", {20, 20}, 32, Color::White());
    p.DrawText("开始", {20, 70}, 32, {1, 0.9f, 0.3f, 1});
    p.FillRect({20, 120, 300, 16}, {0.1f, 0.1f, 0.1f, 0.8f});
    p.DrawRing({312, 1100}, 100, 6, {1, 1, 1, 0.5f});
    p.FillCircle({312, 1100}, 45, {1, 1, 1, 0.7f});
  }
};

void BuildScene(Runtime& rt) {
  auto* cam = rt.scene().CreateGameObject("Camera")->AddComponent<Camera>();
  cam->transform().SetPosition({0, 25, -18});
  cam->transform().LookAt({0, 0, 2});
  for (int i = 0; i < 40; ++i) {
    GameObject* go = rt.scene().CreateGameObject("Enemy");
    go->transform().SetPosition(
        {-9.0f + static_cast<float>(i % 8) * 2.5f, 0, -4.0f + static_cast<float>(i / 8) * 4.0f});
    auto* s = go->AddComponent<ShapeRenderer>();
    s->kind = i % 2 ? ShapeKind::Circle : ShapeKind::Polygon;
    s->points = {{0, 1}, {0.8f, -0.8f}, {0, -0.3f}, {-0.8f, -0.8f}};
    s->color = {0.9f, 0.3f, 0.2f, 1};
    s->emissionColor = {0.4f, 0.1f, 0, 1};
    if (i % 4 == 0) {
      auto* trail = go->AddComponent<ParticleSystem>();
      trail->rate = 40;
    }
  }
  for (int i = 0; i < 5; ++i) {
    auto* sr = rt.scene().CreateGameObject("Planet")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::Load("Sprites/Disc");
    sr->size = {4, 0};
    sr->transform().SetPosition({-8.0f + static_cast<float>(i) * 4, 0, 12});
  }
}

void BM_RenderBusyFrame(benchmark::State& state) {
  Runtime rt;
  Renderer* renderer = Renderer::AddHeadless(rt);
  HudLayer hud;
  BuildScene(rt);
  // Warm up: particles reach their steady count, every text line and texture is made.
  for (int i = 0; i < 120; ++i) rt.Tick(1.0 / 60);
  long renderAllocations = 0, tickAllocations = 0, frames = 0;
  for (auto _ : state) {
    long start = bench::Allocations();
    rt.Tick(1.0 / 60);
    tickAllocations += bench::Allocations() - start;
    long before = bench::Allocations();
    renderer->DrawFrame();
    renderAllocations += bench::Allocations() - before;
    ++frames;
  }
  double n = frames ? static_cast<double>(frames) : 1;
  state.counters["render_allocs_per_frame"] = static_cast<double>(renderAllocations) / n;
  // The whole frame (updates of every component included), drawn once more by the tick.
  state.counters["tick_allocs_per_frame"] = static_cast<double>(tickAllocations) / n;
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
