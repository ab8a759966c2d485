// StarField: cost of one headless frame of the first map's sky (three star layers, the nebula and
// the dust) while the camera flies on over new cells, and the heap allocations such a frame makes
// — counted by the shared allocation counter; the promise is none. A second case times gathering
// the visible stars alone, without the drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "runtime/camera/Camera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Transform.h"
#include "runtime/render/NebulaCloud.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/StarField.h"
#include "support/AllocationCounter.h"
#include "support/GameLayers.h"

namespace {

// The game's view: `height` above the play plane, pitched down as the main camera is.
Camera* BuildSky(Runtime& rt, float height) {
  UseGameAssets();
  auto* camera = rt.scene().CreateGameObject("Main Camera")->AddComponent<Camera>();
  camera->fieldOfView = 50;
  camera->transform().SetPosition({0, height, -height * 0.68f});
  camera->transform().SetEulerAngles({56, 0, 0});
  if (const Template* map = Assets::TryLoadTemplate("Maps/Map0")) Instantiate(*map);
  return camera;
}

// Flight of about 18 world units a second along a slow curve, one frame's worth.
void Fly(Camera& camera, long frame) {
  float f = static_cast<float>(frame);
  camera.transform().Translate({0.12f * std::sin(f * 0.01f), 0, 0.3f});
}

void BM_StarFieldFrame(benchmark::State& state) {
  Runtime rt;
  Renderer* renderer = Renderer::AddHeadless(rt);
  renderer->SetDrawEveryFrame(false);
  Camera* camera = BuildSky(rt, static_cast<float>(state.range(0)));
  std::vector<StarField*> fields;
  rt.scene().FindObjectsOfType(fields);
  // Warm up: first-use buffers and the glow texture are made.
  for (int i = 0; i < 10; ++i) {
    rt.Tick(1.0 / 60);
    renderer->DrawFrame();
  }
  long allocations = 0, frames = 0, stars = 0;
  for (auto _ : state) {
    Fly(*camera, frames);
    long before = bench::Allocations();
    renderer->DrawFrame();
    allocations += bench::Allocations() - before;
    for (StarField* f : fields) stars += f->starsDrawn();
    ++frames;
  }
  double n = frames ? static_cast<double>(frames) : 1;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["stars_per_frame"] = static_cast<double>(stars) / n;
}
// Camera heights the follow camera uses: near, the scene's, far.
BENCHMARK(BM_StarFieldFrame)->Arg(30)->Arg(38)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_StarFieldCollect(benchmark::State& state) {
  Runtime rt;
  rt.SetScreenSize(Renderer::HEADLESS_WIDTH, Renderer::HEADLESS_HEIGHT);
  Camera* camera = BuildSky(rt, 38);
  std::vector<StarField*> fields;
  rt.scene().FindObjectsOfType(fields);
  std::vector<VisibleStar> out(StarField::MAX_STARS);
  const Vec2 view{Renderer::HEADLESS_WIDTH, Renderer::HEADLESS_HEIGHT};
  long allocations = 0, frames = 0, stars = 0;
  for (auto _ : state) {
    Fly(*camera, frames);
    long before = bench::Allocations();
    for (StarField* f : fields) stars += f->Collect(*camera, view, 0.5f, out);
    allocations += bench::Allocations() - before;
    benchmark::DoNotOptimize(out.data());
    ++frames;
  }
  double n = frames ? static_cast<double>(frames) : 1;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["stars_per_frame"] = static_cast<double>(stars) / n;
}
BENCHMARK(BM_StarFieldCollect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
