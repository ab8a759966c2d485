#include "Program.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "StressRun.h"
#include "game/Game.h"
#include "game/RunTracker.h"
#include "player/AutoPilot.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/ads/AdMediation.h"
#include "runtime/audio/AudioDevice.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/RunSummary.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"
#include "runtime/physics/PhysicsConfig.h"
#include "runtime/platform/Display.h"
#include "runtime/platform/DisplaySettings.h"
#include "runtime/platform/StopSignals.h"
#include "runtime/platform/WebPage.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/render/Renderer.h"
#include "upgrades/UpgradeSO.h"
#include "upgrades/UpgradesManager.h"

namespace fs = std::filesystem;

namespace {
constexpr double HEADLESS_STEP = 1.0 / 60.0;
constexpr const char* SCENE = "Scenes/Main";
constexpr const char* LAYERS = "Config/Layers";
constexpr const char* AUTOPILOT = "Prefabs/AutoPilot";
constexpr const char* ICON = "Icons/starwake";
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 1170;
// Frames a windowed stress run without --seconds keeps figures for (10 minutes).
constexpr double STRESS_WINDOW_SECONDS = 600;
// How long a backgrounded game sleeps between looks at its window's events.
constexpr int BACKGROUND_WAIT_MS = 100;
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
  PhysicsConfig::LoadAsset();
}

void Program::SetUpPreferences() {
  fs::path folder =
      _options.dataDir.empty() ? Preferences::DefaultFolder() : fs::path(_options.dataDir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  _prefs = std::make_unique<Preferences>(Preferences::DefaultFile(folder));
  Preferences::SetCurrent(_prefs.get());
}

void Program::CheckIcon() {
  // Without the file the window draws its icon in code; a file that is there must load.
  if (!Assets::Exists(ICON, ".png")) return;
  const std::string file = Assets::FileOf(ICON, ".png").string();
  std::string why;
  if (!Display::CanLoadIcon(file, &why)) throw AssetError(file + ": the window icon " + why);
}

void Program::LoadScene() {
  const Template* scene = Assets::TryLoadTemplate(SCENE);
  if (!scene) throw AssetError(Assets::FileOf(SCENE).string() + ": missing (the game's scene)");
  scene->InstantiateAsScene(_runtime->scene());
  _game = _runtime->scene().FindObjectOfType<Game>();
  if (_options.autoplay) AddAutoPilot();
  if (_options.stress) {
    double seconds = _options.seconds.value_or(_options.headless ? Options::DEFAULT_HEADLESS_SECONDS
                                                                 : STRESS_WINDOW_SECONDS);
    _stress = std::make_unique<StressRun>(seconds, HEADLESS_STEP);
    _stress->AddTo(*_runtime, _options.autoplay);
  }
  CheckIcon();
}

void Program::AddAutoPilot() {
  const Template* pilot = Assets::TryLoadTemplate(AUTOPILOT);
  if (!pilot)
    throw AssetError(Assets::FileOf(AUTOPILOT).string() + ": missing (the bot of --autoplay)");
  GameObject* go = pilot->Instantiate(_runtime->scene());
  AutoPilot* bot = go ? go->GetComponent<AutoPilot>() : nullptr;
  if (bot && _options.runs) bot->runs = *_options.runs;
}

int Program::Run() {
  StopSignals::Install();
  SetUpAssets();
  SetUpPreferences();
  _seed = _options.seed
              ? *_options.seed
              : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  RuntimeOptions ro;
  ro.seed = _seed;
  ro.headless = _options.headless;
  ro.development = ro.development || _options.dev;
  if (!_options.analyticsUrl.empty()) ro.settings["URL_PROD"] = _options.analyticsUrl;
  _runtime = std::make_unique<Runtime>(ro);
  // Nobody is there to close an ad for the bot; headless runs close them anyway.
  if (_options.autoplay || _options.stress)
    if (AdMediation* ads = _runtime->Get<AdMediation>()) ads->SetAutoClose(true);
  // The window first: without one there is nothing to play, and no sound device to open.
  if (!SetUpDisplay()) return 2;
  _audio = AudioDevice::Open(!_options.headless);
  if (!SetUpInputScript()) return 2;
  LoadScene();
  if (_options.headless)
    RunHeadless(_options.seconds.value_or(Options::DEFAULT_HEADLESS_SECONDS));
  else
    RunWindowed();
  const bool shot = Finish();
  // Ended by a signal: said the usual way (128 + its number), after a clean end.
  if (int signal = StopSignals::Received()) return 128 + signal;
  if (const Input* input = Input::current(); input && !input->scriptError().empty()) {
    std::fprintf(stderr, "starwake: %s\n", input->scriptError().c_str());
    return 2;
  }
  return shot ? 0 : 1;
}

bool Program::SetUpDisplay() {
  if (_options.headless) {
    if (_options.noDraw) return true;
    // Drawn only when a screenshot is taken (or each stress frame), so long simulations stay
    // fast.
    _renderer = _options.stress ? Renderer::AddHeadless(*_runtime, WINDOW_WIDTH, WINDOW_HEIGHT)
                                : Renderer::AddHeadless(*_runtime);
    if (_renderer) _renderer->SetDrawEveryFrame(false);
    return true;
  }
  RendererOptions ro;
  ro.display.headless = false;
  ro.display.width = WINDOW_WIDTH;
  ro.display.height = WINDOW_HEIGHT;
  ro.display.iconPath = Assets::FileOf(ICON, ".png").string();
  const DisplaySettings settings = DisplaySettings::Read(*_prefs, true);
  if (DisplaySettings::Offered()) {
    // The window opens as the player left it.
    ro.display.vsync = settings.vsync;
    ro.display.fullscreen = settings.fullscreen;
    ro.display.placement = WindowPlacement::Read(*_prefs);
  }
  _renderer = Renderer::Add(*_runtime, ro);
  if (!_renderer) {
    std::fprintf(stderr, "starwake: cannot open a window (no display?); try --headless\n");
    return false;
  }
  // A stress run draws each frame itself, to time the drawing apart from the simulation.
  if (_options.stress) _renderer->SetDrawEveryFrame(false);
  _pacer.SetFrameCap(settings.frameCap, _renderer->display().vsync());
  // Anything the player does (a key, the mouse, a resize) brings an idle screen back to speed.
  _renderer->display().AddEventListener(
      [this](const SDL_Event&) { _pacer.NoteActivity(WallSeconds()); });
  // A minimised window is the desktop's "sent to the background": components hear a pause and
  // the preferences reach the disk at once.
  _renderer->display().AddEventListener([this](const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return;
    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) SetPaused(true);
    if (e.window.event == SDL_WINDOWEVENT_RESTORED) SetPaused(false);
    // A run being played pauses itself when the window loses the focus.
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _runtime->SetFocused(false);
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) _runtime->SetFocused(true);
  });
  // In a browser, a hidden page is the same.
  WebPage::SetVisibilityHandler([this](bool hidden) { SetPaused(hidden); });
  return true;
}

void Program::SetPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  _pacer.SetPaused(paused, WallSeconds());
  _runtime->SetPaused(paused);
  if (paused) _prefs->Save();
}

double Program::WallSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

bool Program::SetUpInputScript() {
  // A script's "app" lines send the game to the background and back as a minimised window does.
  if (Input* input = Input::current())
    input->onApplicationPause = [this](bool background) { SetPaused(background); };
  if (_options.inputScript.empty()) return true;
  std::string error;
  std::optional<InputScript> script = InputScript::Load(_options.inputScript, error);
  if (!script) {
    std::fprintf(stderr, "starwake: %s\n", error.c_str());
    return false;
  }
  if (Input* input = Input::current()) input->Play(std::move(*script));
  return true;
}

void Program::RunWindowed() {
  if (WebPage::Active()) {
    // The page's animation frames drive the game from here on; a page does not end itself, so
    // a quit request (Escape at home) has nowhere to go and is left alone.
    WebPage::RunFrames([this](double dt) {
      Step(dt);
      return true;
    });
    return;
  }
  double limit = _options.seconds.value_or(-1);
  Display& display = _renderer->display();
  while (!ShouldStop() && !display.quitRequested()) {
    std::optional<double> dt = _pacer.Next(WallSeconds());
    if (!dt) {
      // In the background no frame runs: only the window's events, until it comes back.
      display.WaitEvents(BACKGROUND_WAIT_MS);
      continue;
    }
    Step(*dt);
    if (limit >= 0 && _simulated >= limit) break;
    FollowDisplaySettings();
    WaitForNextFrame();
  }
}

void Program::FollowDisplaySettings() {
  Display& display = _renderer->display();
  // A script being replayed is the player at work: no idle rate meanwhile.
  if (const Input* input = Input::current(); input && input->scriptPlaying())
    _pacer.NoteActivity(WallSeconds());
  _pacer.SetIdleRate(_runtime->idleFrameRate(), _runtime->idleAfterSeconds());
  if (!DisplaySettings::Offered()) return;
  const DisplaySettings stored = DisplaySettings::Read(*_prefs);
  DisplaySettings s = stored;
  if (Input::GetButtonDown("Fullscreen")) s.fullscreen = !display.fullscreen();
  if (s.fullscreen != display.fullscreen()) display.SetFullscreen(s.fullscreen);
  if (s.vsync != display.vsync()) display.SetVsync(s.vsync);
  // What the window really does is what the next launch gets (and the panel shows).
  s.fullscreen = display.fullscreen();
  s.vsync = display.vsync();
  if (s != stored) s.Write(*_prefs);
  display.windowedPlacement().Write(*_prefs);
  _pacer.SetFrameCap(s.frameCap, s.vsync);
}

void Program::WaitForNextFrame() {
  Display& display = _renderer->display();
  // With time to spare the frame is shown now; a busy loop shows it after the next simulation
  // step, which runs while the GL draws it.
  if (_pacer.WaitSeconds(WallSeconds()) > 0) _renderer->ShowFrame();
  for (double wait = _pacer.WaitSeconds(WallSeconds()); wait > 0 && !display.quitRequested();
       wait = _pacer.WaitSeconds(WallSeconds())) {
    // Waiting on the window's events: input cuts an idle wait short.
    display.WaitEvents(static_cast<int>(std::ceil(wait * 1000)));
    if (ShouldStop()) return;
  }
}

bool Program::ShouldStop() const {
  if (_runtime->quitRequested() || StopSignals::Received()) return true;
  const Input* input = Input::current();
  return input && !input->scriptError().empty();
}

void Program::Step(double dt) {
  if (_stress)
    _stress->Frame(*_runtime, _renderer, dt);
  else
    _runtime->Tick(dt);
  if (_audio) _audio->Update(static_cast<float>(dt));
  _prefs->Tick(dt);
  GiveBackAfterAGame();
  ++_frames;
  _simulated += dt;
}

void Program::GiveBackAfterAGame() {
  // The stress scene keeps the spares it made ready for its crowd.
  const Game* game = _stress ? nullptr : _game.Get();
  if (!game) return;
  const bool home = game->state() == Game::States::Home;
  // The frame that went home has removed the last game's map by now.
  if (home && !_wasHome) _runtime->GiveBackSpareStorage();
  _wasHome = home;
}

void Program::RunHeadless(double seconds) {
  auto frames = static_cast<uint64_t>(seconds / HEADLESS_STEP + 0.5);
  for (uint64_t i = 0; i < frames && !ShouldStop(); ++i) {
    Step(HEADLESS_STEP);
    _simulated = static_cast<double>(_frames) * HEADLESS_STEP;
  }
}

bool Program::Finish() {
  // The summary's providers read final game state, so it is built before the scene goes.
  RunSummary::Set("seconds", std::round(_simulated * 1000.0) / 1000.0);
  RunSummary::SetJson("frames", _frames);
  RunSummary::SetJson("seed", _seed);
  if (_stress)
    RunSummary::SetJson("stress", _stress->Summary(!_renderer          ? "none"
                                                   : _options.headless ? "headless"
                                                                       : "window"));
  std::string summary = RunSummary::Line();
  bool written = _options.record.empty() || WriteRecord();
  bool shot = true;
  if (!_options.screenshot.empty()) {
    std::string why = "nothing was drawn";
    shot = _renderer && _renderer->SavePNG(_options.screenshot, &why);
    if (!shot)
      std::fprintf(stderr, "starwake: cannot write the screenshot %s: %s\n",
                   _options.screenshot.c_str(), why.c_str());
  }
  _runtime->Quit();
  _prefs->Save();
  std::printf("%s\n", summary.c_str());
  std::fflush(stdout);
  return shot && written;
}

Json Program::Catalogue() const {
  Json hulls = Json::array(), upgrades = Json::array();
  if (Player* p = VTBehaviour::player())
    for (const Template* t : p->spaceships)
      if (Spaceship* ship = t ? t->root().GetComponent<Spaceship>() : nullptr;
          ship && ship->settings)
        hulls.push_back(ship->settings->name);
  if (UpgradesManager* m = UpgradesManager::Instance())
    for (const UpgradeSO* u : m->upgradesSO)
      if (u) upgrades.push_back(u->Name);
  return Json{{"hulls", hulls}, {"upgrades", upgrades}};
}

bool Program::WriteRecord() const {
  RunTracker* tracker = RunTracker::Instance();
  Json record{{"seed", _seed},
              {"seconds", std::round(_simulated * 1000.0) / 1000.0},
              {"catalogue", Catalogue()},
              {"runs", tracker ? tracker->RecordsJson() : Json::array()}};
  std::ofstream out(_options.record, std::ios::binary | std::ios::trunc);
  out << record.dump() << "\n";
  out.close();
  if (out) return true;
  std::fprintf(stderr, "starwake: cannot write the run records to %s\n", _options.record.c_str());
  return false;
}
