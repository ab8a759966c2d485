// Program: one run of the game — set-up from the options, the frame loop (real time in a window,
// a fixed 60 Hz step headless), and the orderly end with the run summary.
#pragma once

#include <filesystem>
#include <memory>

#include "Options.h"
#include "runtime/core/Fields.h"
#include "runtime/core/Object.h"
#include "runtime/platform/FramePacer.h"

class AudioDevice;
class Game;
class Preferences;
class Renderer;
class Runtime;
class StressRun;

class Program {
 public:
  Program(const Options& options, std::filesystem::path executable);
  ~Program();
  /// Runs the game and returns the process exit code. Throws AssetError on a broken asset.
  int Run();

 private:
  void SetUpAssets();
  /// The window icon, when there is one, must load, headless too, so a broken one is found by
  /// every run (without one the window draws its own).
  void CheckIcon();
  void SetUpPreferences();
  void LoadScene();
  /// The bot of --autoplay, from its template.
  void AddAutoPilot();
  bool SetUpDisplay();
  bool SetUpInputScript();
  void RunHeadless(double seconds);
  void RunWindowed();
  /// Window: applies what the player changed this frame — F11 or Alt+Enter, and the settings
  /// panel's fullscreen, vsync and frame cap — and keeps the window's place in the preferences.
  void FollowDisplaySettings();
  /// Window: waits until the frame cap (or the idle rate) lets the next frame start; input
  /// arriving meanwhile ends an idle wait at once.
  void WaitForNextFrame();
  void Step(double dt);
  /// Once a game has gone home (its map and crowd removed), hands the storage they were
  /// recycled into back to the heap, so one game's spares never add to the next game's.
  void GiveBackAfterAGame();
  void SetPaused(bool paused);
  /// Prints the summary, writes the screenshot, saves; false when the screenshot failed.
  bool Finish();
  /// The hull and upgrade names the scene offers, for the balance report.
  Json Catalogue() const;
  /// Writes --record's file; false (with a message) when it cannot be written.
  bool WriteRecord() const;
  static double WallSeconds();
  /// Asked to quit, signalled, or the input script failed.
  bool ShouldStop() const;

  Options _options;
  std::filesystem::path _executable;
  uint64_t _seed = 0;
  uint64_t _frames = 0;
  double _simulated = 0;
  bool _paused = false;
  FramePacer _pacer;
  std::unique_ptr<Preferences> _prefs;
  std::unique_ptr<AudioDevice> _audio;
  std::unique_ptr<Runtime> _runtime;
  Renderer* _renderer = nullptr;  // owned by the runtime
  std::unique_ptr<StressRun> _stress;
  Ref<Game> _game;
  bool _wasHome = false;
};
