#include "runtime/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "runtime/core/Recycling.h"
#include "runtime/core/SlabPages.h"

Runtime* Runtime::s_current = nullptr;

namespace {
std::vector<std::pair<int, RuntimeModuleFactory>>& Factories() {
  static std::vector<std::pair<int, RuntimeModuleFactory>> factories;
  return factories;
}
std::vector<void (*)()>& ResetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
TimeState& FallbackTime() {
  static TimeState state;
  return state;
}
}  // namespace

void RegisterRuntimeModule(int order, RuntimeModuleFactory factory) {
  Factories().emplace_back(order, factory);
}

void RegisterResetHook(void (*hook)()) {
  ResetHooks().push_back(hook);
}

Runtime::Runtime(const RuntimeOptions& options)
    : _options(options), _screenWidth(options.screenWidth), _screenHeight(options.screenHeight) {
  s_current = this;
  for (auto hook : ResetHooks()) hook();
  _random.Seed(options.seed);
  _cosmeticRandom.Seed(RandomState::CosmeticSeed(options.seed));
  _scene = std::make_unique<Scene>(true);
  auto factories = Factories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [order, make] : factories)
    if (auto m = make(*this)) {
      _modules.push_back(std::move(m));
      Relist();
    }
}

Runtime::~Runtime() {
  // Another runtime may have been made before this one goes; it stays current afterwards.
  Runtime* previous = s_current;
  s_current = this;
  _scene->Clear();
  _scene.reset();
  // Modules go last-added first, after the objects that use them.
  while (!_modules.empty()) {
    Relist();  // a module going may ask for the others
    _modules.pop_back();
  }
  s_current = previous == this ? nullptr : previous;
}

void Runtime::SetScreenSize(int width, int height) {
  _screenWidth = width;
  _screenHeight = height;
}

void Runtime::Tick(double realDt) {
  s_current = this;
  TimeState& t = _time;
  if (!(realDt > 0) || !std::isfinite(realDt)) realDt = 0;
  t.frameCount++;
  // Real time is what passed; only the game's step is held to the maximum, so a stalled frame
  // slows the game down but never real-time waits.
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.unscaledTime += realDt;
  double scaledDt = std::min(realDt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
  t.deltaTime = static_cast<float>(scaledDt);
  t.time += scaledDt;
  _focusLostSeen = _focusLostLatched;
  _focusLostLatched = false;

  // 1. Input events.
  for (auto& m : _modules) m->BeginFrame();
  // 2. Start steps of everything created since the last frame.
  _scene->RunPendingStarts();
  // 3. Physics steps for the scaled time accumulated so far: never shorter than the floor, never
  //    more than the cap in one frame (what they leave is dropped, so the game slows down
  //    instead of stepping thousands of times).
  _fixedAccumulator += scaledDt;
  t.inFixedStep = true;
  const float step =
      t.fixedDeltaTime > 0 ? std::max(t.fixedDeltaTime, Time::MIN_FIXED_DELTA_TIME) : 0.0f;
  for (int steps = 0; step > 0 && _fixedAccumulator >= step * (1 - 1e-5); ++steps) {
    if (steps == Time::MAX_FIXED_STEPS_PER_FRAME) {
      _fixedAccumulator = 0;
      break;
    }
    _fixedAccumulator -= step;
    t.fixedTime += step;
    t.deltaTime = step;
    for (auto& m : _modules) m->PhysicsStep(step);
    _scene->FixedUpdate();
  }
  if (_fixedAccumulator < 0) _fixedAccumulator = 0;
  t.inFixedStep = false;
  t.deltaTime = static_cast<float>(scaledDt);
  // 4. Per-frame steps.
  _scene->Update();
  // 5. Coroutines, then tweens.
  _scene->RunCoroutines(scaledDt, realDt, t.frameCount);
  for (auto& m : _modules) m->AfterUpdate();
  // 6. After-frame steps.
  _scene->LateUpdate();
  for (auto& m : _modules) m->LateFrame();
  // 7. Destruction queued during the frame.
  _scene->EndOfFrame(scaledDt);
  // 8. Draw.
  for (auto& m : _modules) m->Render();
}

void Runtime::SetPaused(bool paused) {
  s_current = this;
  _scene->BroadcastPause(paused);
}

void Runtime::SetFocused(bool focused) {
  _focused = focused;
  if (!focused) _focusLostLatched = true;
}

void Runtime::GiveBackSpareStorage() {
  s_current = this;
  _scene->ReleaseShells();
  for (auto& m : _modules) m->GiveBackSpareStorage();
  ReleaseKeptBuffers();
  Object::ReleaseFreeSlabs();
  slab_pages::ReleaseFree();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void Runtime::Quit() {
  if (_quitting) return;
  s_current = this;
  _quitting = true;
  _scene->BroadcastQuit();
  _scene->Clear();
}

TimeState& Time::State() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->time() : FallbackTime();
}
float Time::deltaTime() {
  return State().deltaTime;
}
float Time::unscaledDeltaTime() {
  return State().unscaledDeltaTime;
}
float Time::time() {
  return static_cast<float>(State().time);
}
double Time::timeAsDouble() {
  return State().time;
}
float Time::unscaledTime() {
  return static_cast<float>(State().unscaledTime);
}
float Time::timeScale() {
  return State().timeScale;
}
void Time::SetTimeScale(float scale) {
  State().timeScale = std::clamp(scale, 0.0f, 100.0f);
}
float Time::fixedDeltaTime() {
  return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float step) {
  State().fixedDeltaTime = std::max(step, 0.0f);
}
float Time::maximumDeltaTime() {
  return State().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float step) {
  State().maximumDeltaTime = std::max(step, 0.0f);
}
uint64_t Time::frameCount() {
  return State().frameCount;
}

int Screen::width() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->screenWidth() : 1248;
}
int Screen::height() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->screenHeight() : 2688;
}

void Destroy(Object* target, float delay) {
  if (!target) return;
  Scene* scene = nullptr;
  if (auto* go = dynamic_cast<GameObject*>(target))
    scene = &go->scene();
  else if (auto* c = dynamic_cast<Component*>(target))
    scene = &c->gameObject().scene();
  if (scene) scene->Destroy(target, delay);
}
