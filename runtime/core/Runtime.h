// Runtime: the frame loop and the owner of the scene, the clock, the random generator and the
// platform modules (physics, tweens, rendering, input, audio...). One runtime is current at a
// time; tests make their own and step it with exact time steps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"

class Runtime;

/// A platform layer plugged into the frame loop. Every hook is optional.
class RuntimeModule {
 public:
  virtual ~RuntimeModule() = default;
  /// Start of the frame: poll devices and deliver input events.
  virtual void BeginFrame() {}
  /// One physics step of `dt` scaled seconds, before the components' OnFixedUpdate.
  virtual void PhysicsStep(float /*dt*/) {}
  /// After the coroutine phase: tweens and other per-frame animation.
  virtual void AfterUpdate() {}
  /// After OnLateUpdate, before destruction.
  virtual void LateFrame() {}
  /// After end-of-frame destruction: draw the frame.
  virtual void Render() {}
  /// Between games: hand the storage kept for reuse back to the heap (see
  /// Runtime::GiveBackSpareStorage).
  virtual void GiveBackSpareStorage() {}
};

/// Settings a runtime is made with.
struct RuntimeOptions {
  int screenWidth = 1248;  // pixels
  int screenHeight = 2688;
  uint64_t seed = 0;
  bool headless = true;
  /// A development build: debug switches and forced test settings stay on. True in debug
  /// builds; the program's --dev turns it on in others.
#ifdef STARWAKE_DEV_BUILD
  bool development = true;
#else
  bool development = false;
#endif
  /// Named settings given on the command line; they override the configuration's and the
  /// environment's ("URL_PROD" from --analytics-url).
  std::map<std::string, std::string> settings = {};
};

class Runtime {
 public:
  explicit Runtime(const RuntimeOptions& options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime in use, or nullptr.
  static Runtime* Current() { return s_current; }

  /// Runs one frame of `realDt` real seconds:
  ///   1. input events (modules' BeginFrame)
  ///   2. pending start steps
  ///   3. fixed steps for the accumulated scaled time: physics step, triggers, OnFixedUpdate
  ///      (each at least Time::MIN_FIXED_DELTA_TIME, at most Time::MAX_FIXED_STEPS_PER_FRAME)
  ///   4. OnUpdate
  ///   5. coroutines, then tweens (modules' AfterUpdate)
  ///   6. OnLateUpdate
  ///   7. end-of-frame destruction
  ///   8. render
  void Tick(double realDt);
  /// Tells every component the application is paused or resumed.
  void SetPaused(bool paused);
  /// The window gained or lost the input focus (the program tells it).
  void SetFocused(bool focused);
  bool focused() const { return _focused; }
  /// True during the first frame that runs after a loss of focus, even when focus came back
  /// before that frame (a minimised window runs no frames), so a reader polling once a frame
  /// never misses one.
  bool focusLost() const { return _focusLostSeen; }
  /// Runs every OnApplicationQuit, then tears the scene down.
  void Quit();
  /// Hands the storage kept for reuse — recycled object shells, free object slabs, kept buffers
  /// and each module's own — back to the heap, and the heap's free pages to the system. Storage
  /// a crowd of one kind left behind then serves whatever the next game makes, instead of the
  /// spares of every kind adding up over a long session. Between frames only, at a game's end:
  /// the next game's frames take their storage anew.
  void GiveBackSpareStorage();
  bool quitting() const { return _quitting; }
  /// Asks the program to end after this frame (the window's close button, Escape at home).
  void RequestQuit() { _quitRequested = true; }
  bool quitRequested() const { return _quitRequested; }
  /// A calm screen (the home menu) lets a windowed program drop to `fps` frames a second once no
  /// input came for `afterSeconds` real seconds; 0 fps withdraws the offer.
  void SetIdleFrameRate(int fps, float afterSeconds) {
    _idleFrameRate = fps > 0 ? fps : 0;
    _idleAfterSeconds = afterSeconds > 0 ? afterSeconds : 0;
  }
  int idleFrameRate() const { return _idleFrameRate; }
  float idleAfterSeconds() const { return _idleAfterSeconds; }

  Scene& scene() { return *_scene; }
  TimeState& time() { return _time; }
  RandomState& random() { return _random; }
  /// The looks-only stream behind CosmeticRandom.
  RandomState& cosmeticRandom() { return _cosmeticRandom; }
  const RuntimeOptions& options() const { return _options; }
  int screenWidth() const { return _screenWidth; }
  int screenHeight() const { return _screenHeight; }
  /// Changes the screen size in pixels (the window was resized).
  void SetScreenSize(int width, int height);

  /// The module of type T, or nullptr.
  template <class T>
  T* Get() const {
    // Asked for by type many times a frame (input, events); a dynamic cast per module compares
    // type names. The answer is kept per type with the number of the list it came from.
    static constinit KeptModule<T> kept;
    if (kept.listing != _listing) kept = {_listing, Find<T>()};
    return kept.module;
  }
  /// Adds a module; the runtime owns it. Modules run in the order they were added.
  template <class T>
  T* AddModule(std::unique_ptr<T> module) {
    T* raw = module.get();
    _modules.push_back(std::move(module));
    Relist();
    return raw;
  }

 private:
  template <class T>
  struct KeptModule {
    uint64_t listing = 0;
    T* module = nullptr;
  };
  template <class T>
  T* Find() const {
    for (auto& m : _modules)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }
  /// The module list changed: it takes a number no list of any runtime had, so no kept
  /// answer matches it.
  void Relist() { _listing = ++s_listings; }

  static Runtime* s_current;
  static inline uint64_t s_listings = 0;
  uint64_t _listing = 0;  // the number of the module list as it stands
  RuntimeOptions _options;
  TimeState _time;
  RandomState _random;
  RandomState _cosmeticRandom;
  std::unique_ptr<Scene> _scene;
  std::vector<std::unique_ptr<RuntimeModule>> _modules;
  int _screenWidth, _screenHeight;
  double _fixedAccumulator = 0;
  bool _quitting = false;
  bool _quitRequested = false;
  bool _focused = true;
  bool _focusLostLatched = false;
  bool _focusLostSeen = false;
  int _idleFrameRate = 0;
  float _idleAfterSeconds = 0;
};

/// Factories of the standard modules, made by every runtime in ascending `order`.
using RuntimeModuleFactory = std::unique_ptr<RuntimeModule> (*)(Runtime&);
void RegisterRuntimeModule(int order, RuntimeModuleFactory factory);
#define REGISTER_RUNTIME_MODULE(NAME, ORDER, FACTORY) \
  static const bool NAME##_module_registered_ = (RegisterRuntimeModule(ORDER, FACTORY), true)

/// Functions that clear process-wide registries; every new Runtime calls them all, so each test
/// starts from empty registries and singletons.
void RegisterResetHook(void (*hook)());
#define REGISTER_RESET_HOOK(NAME, FN) \
  static const bool NAME##_reset_registered_ = (RegisterResetHook(FN), true)

/// Screen size in pixels of the current runtime.
class Screen {
 public:
  static int width();
  static int height();
};

/// Marks an object (with its children) or a component for removal at the end of the frame, or
/// after `delay` seconds of scaled time.
void Destroy(Object* target, float delay = 0);
template <class T>
void Destroy(const Ref<T>& target, float delay = 0) {
  Destroy(static_cast<Object*>(target.Get()), delay);
}
