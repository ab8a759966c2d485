#include "Program.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "runtime/audio/AudioDevice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/prefs/Preferences.h"

namespace fs = std::filesystem;

namespace {
constexpr double HEADLESS_STEP = 1.0 / 60.0;
constexpr const char* SCENE = "Scenes/Main";
constexpr const char* LAYERS = "Config/Layers";
}  // namespace

Program::Program(const Options& options, fs::path executable)
    : _options(options), _executable(std::move(executable)) {}

Program::~Program() {
  if (_prefs) Preferences::SetCurrent(nullptr);
}

void Program::SetUpAssets() {
  fs::path root = _options.assetsDir.empty() ? Assets::FindDefaultRoot(_executable)
                                             : fs::path(_options.assetsDir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) throw AssetError(root.string() + ": no assets folder here");
  Assets::SetRoot(root);
  if (Assets::Exists(LAYERS)) {
    Json j = Assets::ReadJson(LAYERS);
    LoadContext ctx(Assets::FileOf(LAYERS).string());
    std::vector<std::string> names;
    if (!j.is_object() || !j.contains("layers")) ctx.Fail("an object with \"layers\": [names]", j);
    LoadContext::Scope s(ctx, "layers");
    FieldTraits<std::vector<std::string>>::Load(j["layers"], names, ctx);
    if (names.size() > 32) ctx.Fail("at most 32 layer names");
    Layers::Set(names);
  }
}

void Program::SetUpPreferences() {
  fs::path folder =
      _options.dataDir.empty() ? Preferences::DefaultFolder() : fs::path(_options.dataDir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  _prefs = std::make_unique<Preferences>(Preferences::DefaultFile(folder));
  Preferences::SetCurrent(_prefs.get());
}

void Program::LoadScene() {
  const Template* scene = Assets::TryLoadTemplate(SCENE);
  if (!scene) {
    Log::Warning("starwake: no scene at " + Assets::FileOf(SCENE).string() + "; running empty");
    return;
  }
  scene->InstantiateAsScene(_runtime->scene());
}

int Program::Run() {
  SetUpAssets();
  SetUpPreferences();
  _seed = _options.seed
              ? *_options.seed
              : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  RuntimeOptions ro;
  ro.seed = _seed;
  ro.headless = _options.headless;
  _runtime = std::make_unique<Runtime>(ro);
  _audio = AudioDevice::Open(!_options.headless);
  LoadScene();
  RunHeadless(_options.seconds.value_or(Options::DEFAULT_HEADLESS_SECONDS));
  Finish();
  return 0;
}

void Program::RunHeadless(double seconds) {
  auto frames = static_cast<uint64_t>(seconds / HEADLESS_STEP + 0.5);
  for (uint64_t i = 0; i < frames; ++i) {
    _runtime->Tick(HEADLESS_STEP);
    if (_audio) _audio->Update(static_cast<float>(HEADLESS_STEP));
    _prefs->Tick(HEADLESS_STEP);
    ++_frames;
    _simulated = static_cast<double>(_frames) * HEADLESS_STEP;
  }
}

void Program::Finish() {
  // The summary's providers read final game state, so it is built before the scene goes.
  RunSummary::Set("seconds", std::round(_simulated * 1000.0) / 1000.0);
  RunSummary::SetJson("frames", _frames);
  RunSummary::SetJson("seed", _seed);
  std::string summary = RunSummary::Line();
  _runtime->Quit();
  _prefs->Save();
  std::printf("%s\n", summary.c_str());
  std::fflush(stdout);
}
